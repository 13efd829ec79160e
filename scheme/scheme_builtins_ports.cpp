// Port and input/output builtins. Without a port argument the readers use
// the kernel's current input port and the writers its current output port.
// Ports do not record their direction, so "input-port?" and "output-port?"
// answer false for every value.

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_datum_bounds.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "scheme/scheme_string.h"
#include "scheme/scheme_writer.h"

namespace schemebuiltins {

namespace {

// "write" refuses data that nest deeper than the writer can follow (it
// recurses once per level) or that are circular.
constexpr std::size_t kMaxWrittenDepth = 1000;
// 2^26 is 67108864. Depth alone does not bound the work, since a datum can be shallow and still
// very wide.
constexpr std::size_t kMaxWrittenNodes = std::size_t{1} << 26;

// The cast is unchecked, so callers test for kTypePort first. It gives a pointer that is not const
// because reading, writing and closing change the port.
SchemePort* portOf(const SchemeRef& ref) {
    return static_cast<SchemePort*>(ref.object());
}

// The port argument of the readers: the current input port for none,
// else exactly one argument. False when the call was reported.
bool inputPortArgument(SchemeKernel& kernel, const Values& values, const char* name, SchemeRef& port) {
    // A true result says only that the arguments were acceptable in number. The type of `port` is
    // not looked at here, so each caller still has to test for kTypePort before using portOf.
    if (values.size() == 1) {
        port = kernel.currentInputPort();
        return true;
    }
    // takeArgs answers 0 for success, the reverse of this function's own result.
    return takeArgs(kernel, values, port, name) == 0;
}

// Common body of the two open builtins, which differ only in the mode and in the name used for
// reports.
SchemeRef openFile(SchemeKernel& kernel, const Values& values, int mode, const char* name) {
    SchemeRef file;
    if (takeArgs(kernel, values, file, name)) return SchemeRef();
    if (!hasType(file, kTypeString)) {
        evalError(kernel, kEvalNonTypeArgument, "String", name);
        return SchemeRef();
    }
    // Points into the string object, so `file` must stay in scope until the port is made or the
    // failure is reported.
    const char* fileName = static_cast<const SchemeString*>(file.object())->c_str();
    SchemePortPtr port = makeFilePort(fileName, mode);
    // makeFilePort hands back a port object even when the file could not be opened, so the failure
    // has to be asked of the port. Such a port is not passed on to the program.
    if (port->openFailed()) {
        evalError(kernel, kEvalCannotOpenFile, fileName);
        return SchemeRef();
    }
    return port;
}

// The argument is taken only so that a wrong number of arguments is reported; its value plays no
// part in the answer.
SchemeRef falseForAnyOne(SchemeKernel& kernel, const Values& values, const char* name) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, name)) return SchemeRef();
    return makeBoolean(0);
}

}  // namespace

SchemeRef inputPortP(SchemeKernel& kernel, const Values& values) {
    return falseForAnyOne(kernel, values, "input-port?");
}

SchemeRef outputPortP(SchemeKernel& kernel, const Values& values) {
    return falseForAnyOne(kernel, values, "output-port?");
}

// The arguments are not looked at, so surplus ones are neither used nor reported.
SchemeRef currentInputPort(SchemeKernel& kernel, const Values&) {
    return kernel.currentInputPort();
}

SchemeRef currentOutputPort(SchemeKernel& kernel, const Values&) {
    return kernel.currentOutputPort();
}

SchemeRef openInputFile(SchemeKernel& kernel, const Values& values) {
    return openFile(kernel, values, kPortRead, "open-input-file");
}

SchemeRef openOutputFile(SchemeKernel& kernel, const Values& values) {
    return openFile(kernel, values, kPortWrite, "open-output-file");
}

SchemeRef closePort(SchemeKernel& kernel, const Values& values) {
    SchemeRef port;
    // The name for reports is read from the call, so the handler can serve more than one closing
    // builtin.
    if (takeArgs(kernel, values, port, calledName(values))) return SchemeRef();
    // A value that is not a port is passed over without a report.
    if (hasType(port, kTypePort)) portOf(port)->close();
    return SchemeRef();
}

SchemeRef readChar(SchemeKernel& kernel, const Values& values) {
    SchemeRef port;
    // The order matters: `port` is filled in by the first test and examined by the second. A
    // reported call and a value that is not a port both end in the empty list.
    if (!inputPortArgument(kernel, values, "read-char", port) || !hasType(port, kTypePort))
        return SchemeRef();
    return makeChar(portOf(port)->readChar());
}

// Unlike "read-char", this reports a value that is not a port.
SchemeRef peekChar(SchemeKernel& kernel, const Values& values) {
    SchemeRef port;
    if (!inputPortArgument(kernel, values, "peek-char", port)) return SchemeRef();
    if (!hasType(port, kTypePort)) {
        evalError(kernel, kEvalNonTypeArgument, "Port", "peek-char");
        return SchemeRef();
    }
    return makeChar(portOf(port)->peekChar());
}

SchemeRef eofObjectP(SchemeKernel& kernel, const Values& values) {
    SchemeRef x;
    if (takeArgs(kernel, values, x, "eof-object?")) return SchemeRef();
    // A Char answers true only when its code is -1, so an ordinary character gives false. The code
    // is read only once the value is known to be a Char.
    return makeBoolean(!hasType(x, kTypeChar) || x.word0() == -1);
}

SchemeRef charReadyP(SchemeKernel& kernel, const Values& values) {
    SchemeRef port;
    if (!inputPortArgument(kernel, values, "char-ready?", port) || !hasType(port, kTypePort))
        return SchemeRef();
    return makeBoolean(portOf(port)->charReady());
}

// The character is checked first, then the type of the port, then surplus arguments, so a call
// with several mistakes is reported for the first of these only.
SchemeRef writeChar(SchemeKernel& kernel, const Values& values) {
    if (values.size() < 2) {
        evalError(kernel, kEvalBuiltinArgumentCount, "write-char");
        return SchemeRef();
    }
    if (!hasType(values[1], kTypeChar)) {
        evalError(kernel, kEvalNonTypeArgument, "Char", "write-char");
        return SchemeRef();
    }
    SchemeRef port = kernel.currentOutputPort();
    if (values.size() >= 3) {
        if (!hasType(values[2], kTypePort)) {
            evalError(kernel, kEvalNonTypeArgument, "Port", "write-char");
            return SchemeRef();
        }
        if (values.size() > 3) {
            evalError(kernel, kEvalBuiltinArgumentCount, "write-char");
            return SchemeRef();
        }
        port = values[2];
    }
    // The current output port has not been checked up to here, so the type test guards the cast
    // for it. If it is not a port, nothing is written.
    if (hasType(port, kTypePort)) portOf(port)->writeChar(values[1].word0());
    return SchemeRef();
}

SchemeRef read(SchemeKernel& kernel, const Values& values) {
    SchemeRef port;
    if (!inputPortArgument(kernel, values, "read", port) || !hasType(port, kTypePort)) return SchemeRef();
    // The reader is given the reference and not the bare pointer from portOf.
    return readDatum(kernel, port);
}

SchemeRef write(SchemeKernel& kernel, const Values& values) {
    if (values.size() < 2) {
        evalError(kernel, kEvalBuiltinArgumentCount, "write");
        return SchemeRef();
    }
    SchemeRef port = kernel.currentOutputPort();
    if (values.size() >= 3 && hasType(values[2], kTypePort)) {
        if (values.size() != 3) {
            evalError(kernel, kEvalBuiltinArgumentCount, "write");
            return SchemeRef();
        }
        port = values[2];
    }
    // Runs before the first character goes out, so a refused datum leaves the port untouched. It
    // also has to come before writeToPort because the writer's recursion has no other limit here.
    if (!datumWithinBounds(values[1], kMaxWrittenNodes, kMaxWrittenDepth)) {
        evalError(kernel, kEvalIllegalArguments, "write");
        return SchemeRef();
    }
    if (hasType(port, kTypePort)) writeToPort(kernel, values[1], port);
    return SchemeRef();
}

}  // namespace schemebuiltins
