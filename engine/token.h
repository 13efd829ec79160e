// Cutting a line of text into blank-separated tokens in place.
#pragma once

// Returns the next token of the line the cursor points into and advances the
// cursor; null when no token is left (the cursor is then null too). Blanks
// and tabs separate tokens; any other byte below 0x20 ends the line. Each
// token is terminated in place, so the line is modified.
char* nextToken(char** cursor);
