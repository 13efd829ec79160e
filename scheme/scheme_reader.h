// The reader: text of a port to Scheme data, one datum per call.
//
// A call loads its input a whole line at a time and forgets what is left of
// the last line it loaded, so every top-level datum of a data file begins on
// a new line. Syntax errors are information-level reports (message 20 with
// the line, the column and a caret under the place); reading goes on, and a
// faulty data file never stops the program.
#pragma once

#include <cstddef>

#include "scheme/scheme_ref.h"

// Lists and vectors nest at most this deep; deeper input is reported and
// skipped.
constexpr int kReaderMaxDepth = 512;

// The next datum of `port`, or the null reference at the end of input.
SchemeRef readDatum(SchemeKernel& kernel, SchemeRef port);
// The number that `length` bytes of text begin with, read as the reader
// reads a number token (the empty list and a syntax report when the text is
// no number).
SchemeRef readNumberText(SchemeKernel& kernel, const char* bytes, std::size_t length);
