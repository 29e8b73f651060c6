10 REM A first listing
20 PRINT "HELLO, WORLD"
30 END
