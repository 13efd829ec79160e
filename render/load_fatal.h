// What an unrecoverable fault in a module's files does: the resource map,
// the overlay file and the module's own tables report through here. By
// default the report ends the program through fatalError. Tests and fuzz
// targets install a handler that returns; the reader then gives up on the
// file and leaves everything it built owned and consistent.
#pragma once

using LoadFatalHandler = void (*)(const char* text, const char* detail);
// Null restores the default.
void setLoadFatalHandler(LoadFatalHandler handler);
// Reports the fault; returns only when the installed handler returns.
void loadFatal(const char* text, const char* detail = nullptr);
