// Reading the documentation file as DOS text, line by line: the documentation
// viewer's own pieces, kept apart so they can be tested on their own.
#pragma once

#include <cstdio>

// A line of up to 127 characters (its line feed included) is read whole; a
// longer one arrives in pieces of 127 characters.
constexpr int DOC_LINE_BUFFER = 128;

// Reads the next line or piece into buffer (size bytes, at most size - 1
// characters and a NUL), the line feed kept. A carriage return before a line
// feed is dropped and Ctrl+Z ends the file, as DOS text files are read.
// False at the end of the file.
bool doc_read_line(std::FILE* file, char* buffer, int size);

// The text without a left margin of three blanks, when it has one.
const char* doc_without_margin(const char* line);
