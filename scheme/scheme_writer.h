// The writer: any Scheme value to a port as text. Every list begins on a new
// line indented two blanks per enclosing list, atoms carry a blank on each
// side, and values without a readable form print as "#<...>". Lists,
// strings, identifiers, numbers, characters, Booleans and vectors read back
// through the reader.
#pragma once

#include "scheme/scheme_ref.h"

// Writes `datum` to `port`; returns the null reference.
SchemeRef writeToPort(SchemeKernel& kernel, SchemeRef datum, SchemeRef port);
