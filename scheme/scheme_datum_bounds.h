// A bounded walk over a datum, for the places that hand a value of Scheme
// code to the recursive writer or show it in a report: a structure that is
// circular, nests too deep or is too large is found without walking it all.
#pragma once

#include <cstddef>

#include "scheme/scheme_ref.h"

// True when `datum` has at most `maxNodes` pairs and vector elements and
// its lists and vectors nest at most `maxDepth` deep (a list's own spine,
// its chain of cdrs, counts as one level). A circular chain of cdrs is never
// within bounds.
bool datumWithinBounds(const SchemeRef& datum, std::size_t maxNodes, std::size_t maxDepth);
