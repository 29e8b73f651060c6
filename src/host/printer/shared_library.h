#pragma once

// A shared library opened while the program runs, and the functions taken from it. It is
// opened for good and never unloaded: libcups and fontconfig leave threads and exit handlers
// behind that would run into code that is no longer there.

#include <memory>
#include <string>
#include <string_view>

namespace tarvelin::host {

// The shared libraries that only some printer targets need, by the soname they are loaded
// under when such a target is opened. The program does not link them: together they pull
// about fifty more libraries into every run, most of them for printing it never does.
struct LibraryNames {
  std::string cups = "libcups.so.2";
  std::string cairo = "libcairo.so.2";
  std::string fontconfig = "libfontconfig.so.1";
};

class SharedLibrary {
 public:
  explicit SharedLibrary(const std::string& soname);

  // Sets `function` to the library's `name`, or to null. Once the library or one name is
  // missing, failure() says so and nothing more is looked up.
  template <typename Function>
  void bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(find(name));
  }

  // The dynamic linker's account of the first thing that could not be found (the library
  // itself or a function in it); empty while everything was.
  const std::string& failure() const { return failure_; }
  // The one line a target that cannot be used for it leaves: what needed the library, the
  // library, the failure, and the Debian package that holds the library.
  std::string unusableFor(std::string_view purpose, std::string_view package) const;

 private:
  void* find(const char* name);

  std::string soname_;
  void* handle_ = nullptr;
  std::string failure_;
};

// Opens `soname` and fills a new Table through `bindAll(library, table)`; null when the
// library or one of the table's functions is missing, with `error` saying so in one line
// that names `purpose` and the `package` to install. The program's package only recommends
// these libraries, so a user may well not have them.
template <typename Table, typename BindAll>
std::shared_ptr<const Table> loadFunctionTable(const std::string& soname, std::string_view purpose,
                                               std::string_view package, std::string& error,
                                               BindAll bindAll) {
  SharedLibrary library(soname);
  auto table = std::make_shared<Table>();
  bindAll(library, *table);
  if (!library.failure().empty()) {
    error = library.unusableFor(purpose, package);
    return nullptr;
  }
  return table;
}

}  // namespace tarvelin::host
