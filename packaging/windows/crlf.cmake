# Copies a text file with CR LF line ends, as Windows' own editors expect
# (Notepad before Windows 10 1809 shows a file of LF lines as one line). The
# repository keeps its files with LF.
#
#   cmake -DIN=<file> -DOUT=<file> -P crlf.cmake
cmake_minimum_required(VERSION 3.25)

file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
