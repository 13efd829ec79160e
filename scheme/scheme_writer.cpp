// The writer.
#include "scheme/scheme_writer.h"

#include <cstdio>
#include <string>

#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_string.h"
#include "scheme/scheme_vector.h"

namespace {

// Turns a Scheme value into text by recursive descent. writeToPort checks that its target is a
// port, puts the kernel, the port and a depth of zero into one WriterState and hands the datum to
// writeDatum, which picks a form by type tag. Lists pass through writeList and writeListTail,
// which call back into writeDatum for their elements, so nesting recurses while the chain of a
// single list is followed in a loop. The shared depth rises at an opening parenthesis, falls at
// its closing one and sets the indentation in between.
struct WriterState {
    SchemeKernel* kernel;
    SchemePort* port;
    int depth = 0;

    void put(int c) { port->writeChar(c); }
    void put(const char* text) {
        // The cast keeps bytes above 127 positive where plain char is signed, so 0xE9 is passed to
        // the port as 233 and not as -23.
        for (const char* p = text; *p; ++p) port->writeChar(static_cast<unsigned char>(*p));
    }
    void writeNewlineIndent() {
        put('\r');
        put('\n');
        // Counting from 1 leaves an outermost list (depth 1) unindented; at depth 3 the loop runs
        // twice and writes four blanks.
        for (int i = 1; i < depth; ++i) put("  ");
    }
};

void writeDatum(const SchemeRef& value, WriterState& state);

// The rest of a list from `pair` on: its elements, then the closing
// parenthesis (the list's depth ends there).
void writeListTail(const SchemePair* pair, WriterState& state) {
    // Looping over the cdr chain keeps the stack flat for long lists. The loop ends at a null or
    // non-pair cdr, so the chain must not be circular.
    for (;;) {
        writeDatum(pair->car(), state);
        const SchemeRef& rest = pair->cdr();
        if (rest.isNull()) break;
        if (rest.type() == kTypePair && !rest.isImmediate()) {
            pair = static_cast<const SchemePair*>(rest.object());
            continue;
        }
        // A tail that is neither null nor a pair makes a dotted list: the pair of 1 and 2 comes
        // out as "( 1  .  2 )", where the doubled blanks are those the numbers bring along.
        state.put(" . ");
        writeDatum(rest, state);
        break;
    }
    state.put(')');
    --state.depth;
}

// From the opening parenthesis on, one level deeper.
void writeList(const SchemePair* pair, WriterState& state) {
    ++state.depth;
    state.writeNewlineIndent();
    state.put('(');
    writeListTail(pair, state);
}

void writeString(const SchemeString& string, WriterState& state) {
    state.put(" \"");
    // The text is walked as a C string, so it ends at the first zero byte. Newline, backslash and
    // double quote are escaped because raw they would break or end the literal; a"b is written as
    // "a\"b".
    for (const char* p = string.c_str(); *p; ++p) {
        if (*p == '\n') {
            state.put("\\n");
        } else if (*p == '\\') {
            state.put("\\\\");
        } else if (*p == '"') {
            state.put("\\\"");
        } else {
            state.put(static_cast<unsigned char>(*p));
        }
    }
    state.put("\" ");
}

void writeNumber(const SchemeNumber& number, WriterState& state) {
    std::string text;
    number.toString(text);
    state.put(' ');
    state.put(text.c_str());
    state.put(' ');
}

void writeUnsupported(const SchemeRef& value, WriterState& state) {
    const char* name = value.typeName();
    state.put("#<UNSUPPORTED ");
    state.put(name);
    state.put('>');
    // The report follows the placeholder, so the port has already received its complete
    // "#<UNSUPPORTED ...>" text by then.
    schemeReport1(kMsgUnsupportedType, kSeverityError, name);
}

void writeDatum(const SchemeRef& value, WriterState& state) {
    // Null is the empty list and must be caught before the code below asks for an object.
    if (value.isNull()) {
        state.put("()");
        return;
    }
    // Immediate values carry their data in the reference's own words, so they are finished here,
    // before object() is used.
    if (value.isImmediate()) {
        switch (value.type()) {
            case kTypeBoolean:
                state.put(value.word0() ? " #t " : " #f ");
                return;
            case kTypeChar: {
                int code = value.word0();
                state.put(" #\\");
                if (code == '\n') {
                    state.put("newline");
                } else if (code == ' ') {
                    state.put("space");
                } else {
                    // Masking gives the plain byte for characters with a negative code: -23 & 0xff
                    // is 233.
                    state.put(code & 0xff);
                }
                state.put(' ');
                return;
            }
            case kTypeParameter: {
                char text[64];
                // With 32-bit ints the longest text is 31 characters, well within the buffer.
                std::snprintf(text, sizeof text, " %s@%d:%d ", "ident", value.word0(), value.word1());
                state.put(text);
                return;
            }
            default:
                writeUnsupported(value, state);
                return;
        }
    }
    SchemeCollectable* object = value.object();
    switch (value.type()) {
        case kTypePair:
            writeList(static_cast<SchemePair*>(object), state);
            return;
        case kTypeString:
            writeString(*static_cast<SchemeString*>(object), state);
            return;
        case kTypeClosure:
            state.put("#<closure ");
            state.put(object->printedName());
            state.put(" >");
            return;
        case kTypeContinuation:
            state.put("#<continuation>");
            return;
        case kTypeNumber:
            writeNumber(*static_cast<SchemeNumber*>(object), state);
            return;
        case kTypeIdentifier:
            state.put(' ');
            state.put(static_cast<SchemeIdentifier*>(object)->name());
            state.put(' ');
            return;
        case kTypeVector:
            state.put(" #(");
            // Elements do not raise the depth, so a list inside a vector is indented by its
            // enclosing lists alone.
            for (const SchemeRef& element : static_cast<SchemeVector*>(object)->elements())
                writeDatum(element, state);
            state.put(") ");
            return;
        case kTypePort:
            state.put("#<port>");
            return;
        case kTypeEnvironment:
            state.put("#<environment>");
            return;
        case kTypeSpecialForm:
            state.put("#<special form ");
            state.put(object->typeName());
            state.put('>');
            return;
        case kTypeUserDefined:
            state.put("#<user-defined>");
            return;
        case kTypeUnspecified:
            state.put("#<unspecified>");
            return;
        default:
            writeUnsupported(value, state);
            return;
    }
}

}  // namespace

SchemeRef writeToPort(SchemeKernel& kernel, SchemeRef datum, SchemeRef port) {
    SchemeCollectable* object = checkedDeref(port);
    // The static_cast below is valid for port objects only, so the type is compared first.
    if (object->typeId() != kTypePort) reportIllegalConversion(object->typeName(), SchemePort::kTypeName);
    WriterState state{&kernel, static_cast<SchemePort*>(object)};
    writeDatum(datum, state);
    return SchemeRef();
}
