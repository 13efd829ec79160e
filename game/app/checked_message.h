// The game's one way to fill a text of the message table with numbers.
//
// The texts come from the data file "mess.txt" and are never printf formats:
// the text's conversions are checked against the numbers the caller gives,
// one by one (an integer conversion takes an integer, a real conversion a
// real, and the counts agree). A text that fits is filled; one that does not
// (a missing or extra number, a "%s", a "%n", a "*" width) is shown as it
// stands, with one warning per message number, so a bad data file shows a
// raw text and never reads what the caller did not give.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

struct MessageNumber {
    MessageNumber(int v) : value(v), real(false) {}
    MessageNumber(long v) : value(static_cast<double>(v)), real(false) {}
    MessageNumber(double v) : value(v), real(true) {}
    double value;
    bool real;
};

// Message `number` of the table filled with the numbers (empty for an
// empty entry).
std::string formatGameMessage(int number, std::initializer_list<MessageNumber> numbers);
// The same for a given text; `number` names it in the warning.
std::string formatCheckedText(const char* text, int number, std::span<const MessageNumber> numbers);

// A figure shown as a whole number: truncated, held within the range of an
// int (0 for what is not a number).
long wholeFigure(double value);

// Forgets which message numbers were warned about (tests).
void resetMessageWarnings();
