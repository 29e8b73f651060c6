#pragma once

// The file a rendered job goes into. It is written under a temporary name of its own in the
// target directory and given its real name only when it is complete: the listed file's name
// and the time the job began, with a number when that is taken. The rename never replaces a
// file, so no job overwrites an earlier PDF, whoever made it, and a job that is dropped half
// way leaves nothing behind.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelin::host {

class JobFile {
 public:
  JobFile(JobFile&& other) noexcept;
  JobFile& operator=(JobFile&& other) noexcept;
  JobFile(const JobFile&) = delete;
  JobFile& operator=(const JobFile&) = delete;
  ~JobFile();

  // Creates a new hidden file in `dir`, removed again unless published. Nothing and `error`
  // set when the directory takes no new file.
  static std::optional<JobFile> createTemporary(const std::filesystem::path& dir,
                                                std::string& error);

  // Creates `path`, or empties it when it exists, for a caller that chose the name itself.
  static std::optional<JobFile> replace(const std::filesystem::path& path, std::string& error);

  const std::filesystem::path& path() const { return path_; }
  // Writes all of `bytes`; false on any failure.
  bool write(const unsigned char* bytes, std::size_t length);
  // Closes the file; false when the last writes did not make it to the file.
  bool close();
  // Closes the file and removes it when it is a regular file, for a job whose rendering
  // failed.
  void discard();
  // Gives a closed temporary file its name, NAME-STAMP.pdf, or NAME-STAMP-N.pdf for the lowest
  // N from 2 that names no file yet. False and `error` set when it cannot be renamed.
  bool publish(std::string_view name, std::string_view stamp, std::string& error);

 private:
  // Whether the file still has the temporary name it was made under, or the one it keeps.
  enum class Naming : std::uint8_t { Temporary, Final };
  JobFile(std::filesystem::path path, int fd, Naming naming)
      : path_(std::move(path)),
        fd_(fd),
        regular_(isRegular(fd)),
        temporary_(naming == Naming::Temporary) {}
  static bool isRegular(int fd);
  void discardTemporary();

  std::filesystem::path path_;
  int fd_ = -1;
  bool regular_ = false;
  bool temporary_ = false;  // still under its temporary name
};

// "YYYYMMDD-HHMMSS" in local time, for the name of a job that begins now.
std::string jobStamp();

}  // namespace tarvelin::host
