// Installing a default into a table of hooks without overwriting an entry
// someone (a test's fake, another part of the game) installed first.
#pragma once

template <class Hooks, class Entry>
void fillEmptyHook(Entry Hooks::*entry, Hooks& hooks, Entry value) {
    if (!(hooks.*entry)) hooks.*entry = value;
}
