// The interpreter instance. It owns the environments in which Scheme code
// runs, the three current ports, the evaluator's frame stack and its failed
// mark, the list of live linked values (pairs, vectors, environments,
// closures) and the list of continuations. Building it sets up the whole
// language and evaluates the first datum of its start-up file; destroying
// it breaks reference cycles and reports values that outlive it as
// "Memory leak!".
#pragma once

#include <cstddef>
#include <vector>

#include "scheme/scheme_continuation.h"
#include "scheme/scheme_frame.h"
#include "scheme/scheme_procedure.h"
#include "scheme/scheme_ref.h"

// The doubly linked list of a kernel's linked values, newest first, between
// two sentinels that are never counted or deleted.
class SchemeLiveList {
public:
    SchemeLiveList();
    ~SchemeLiveList();
    SchemeLiveList(const SchemeLiveList&) = delete;
    SchemeLiveList& operator=(const SchemeLiveList&) = delete;

    // Enters a value right after the head sentinel.
    void insert(SchemeLinkedCollectable* value);
    bool empty() const { return head_.next == &tail_; }
    // The number of values in the list (walks it).
    std::size_t size() const;
    // Holds a reference to every value, lets each drop what it holds, then
    // lets go: every value kept alive only by a cycle is deleted. The
    // continuations given are treated alike.
    void breakCycles(const std::vector<SchemeContinuation*>& continuations = {});

private:
    SchemeLinkedCollectable head_;
    SchemeLinkedCollectable tail_;
};

// Defaults of the kernel's construction.
constexpr const char* kDefaultHomeDirectory = ".\\";
constexpr const char* kDefaultInitFile = "init.sch";
// Nesting of non-tail calls beyond this many frames is reported as an
// evaluation error instead of taking memory without end.
constexpr std::size_t kDefaultFrameLimit = 100000;

// The builtins a kernel binds: the game's, or the patch installer's, which
// adds "bitwise-or" and "bitwise-and".
enum class SchemeBuiltinSet { Game, Installer };

class SchemeKernel {
public:
    // Null arguments take the defaults. A missing start-up file is skipped
    // without a message.
    explicit SchemeKernel(const char* homeDirectory = nullptr, const char* initFile = nullptr,
                          SchemeBuiltinSet builtins = SchemeBuiltinSet::Game);
    ~SchemeKernel();
    SchemeKernel(const SchemeKernel&) = delete;
    SchemeKernel& operator=(const SchemeKernel&) = delete;

    SchemeLiveList& liveValues() { return live_; }
    SchemeContinuationList& continuations() { return continuations_; }

    // Binds a builtin under `name` (static text) in `environment`.
    void defineEmbedded(SchemeRef environment, const char* name, EmbeddedHandler handler);

    // Evaluates one top-level datum through "internal-macro-expand"; an
    // evaluation that failed or gave nothing yields the unspecified value.
    SchemeRef evaluate(const SchemeRef& form);
    // Evaluates `form` in the environment of the current top frame, on top
    // of the frames already there.
    SchemeRef evaluateNested(const SchemeRef& form);

    // The evaluator's own steps (used by procedures and special forms).
    void runFrames();
    void stepElement(int phase);
    void pushValue(SchemeFrame& frame, SchemeRef&& value) {
        bool first = frame.values.empty();
        bool null = value.isNull();
        frame.values.push_back(std::move(value));
        // The bottom frame collects a result, which may be the empty list;
        // in any other frame the first value is the head of a call.
        if (first && null) checkNullHead();
    }
    // Removes the top frame and hands `value` to the frame below.
    void deliver(SchemeRef value);
    // The `Begin` object that multi-expression bodies are run with.
    const SchemeRef& beginForm() const { return beginForm_; }
    SchemeFrameStack& frames() { return frames_; }
    bool failed() const { return failed_ != 0; }
    void setFailed() { failed_ = 1; }

    const SchemeRef& globalEnvironment() const { return globalEnvironment_; }
    const SchemeRef& interactionEnvironment() const { return interactionEnvironment_; }
    const SchemeRef& currentInputPort() const { return currentInputPort_; }
    const SchemeRef& currentOutputPort() const { return currentOutputPort_; }
    const SchemeRef& errorPort() const { return errorPort_; }
    // Ports are values of the embedding program's choice (tests capture the
    // output with them); each must be a port.
    void setCurrentInputPort(const SchemeRef& port);
    void setCurrentOutputPort(const SchemeRef& port);
    void setErrorPort(const SchemeRef& port);

    // The arguments of the last "exception".
    std::vector<SchemeRef>& exceptionArguments() { return exceptionArguments_; }

    std::size_t frameLimit() const { return frameLimit_; }
    void setFrameLimit(std::size_t limit) { frameLimit_ = limit; }
    // Steps one top-level evaluation may take before it is abandoned; 0
    // (the default) for no limit.
    std::size_t stepLimit() const { return stepLimit_; }
    void setStepLimit(std::size_t limit) { stepLimit_ = limit; }

private:
    void readInitFile(const char* name);
    // Runs the call `call` (a pair) at once when it is a builtin's call whose
    // arguments are addressed variables or constants, in a frame of its own
    // with the values, steps and result the loop would give it: false, with
    // nothing done, when it is not such a call.
    bool callBuiltinAtOnce(const SchemeRef& call);
    // Runs the rest of the call in the top frame at once when its head, just
    // evaluated, is a lambda closure, its arguments need no frame of their
    // own, and the frame alone holds its environment, which already binds
    // the closure's parameters (a loop calling itself in tail position):
    // the arguments take the parameters' places and the frame goes on with
    // the body, as the loop would leave it; so on while the body is an `if`
    // with arithmetic as its test that chooses such a call again. False,
    // with nothing done, otherwise.
    bool callClosureAtOnce();
    // The binding step of `callClosureAtOnce` for the call of `procedure`
    // with the argument list `arguments` in `frame`, after `stepsAhead`
    // steps of the loop that no one has counted yet.
    bool enterClosureAtOnce(SchemeFrame& frame, const SchemeRef& procedure, const SchemeRef& arguments,
                            std::size_t stepsAhead);
    // The steps of an `if` at the start of `frame`'s form whose test is
    // arithmetic on two Numbers, taken at once: the frame goes on with the
    // chosen branch. False, with nothing done, for any other form and when
    // no branch is chosen.
    bool ifAtOnce(SchemeFrame& frame);
    void checkNullHead();

    // Declared first: destroyed last, after every value it lists.
    SchemeLiveList live_;
    SchemeContinuationList continuations_;
    SchemeRef globalEnvironment_;
    SchemeRef interactionEnvironment_;
    SchemeRef currentInputPort_;
    SchemeRef currentOutputPort_;
    SchemeRef errorPort_;
    SchemeFrameStack frames_;
    int failed_ = 0;
    std::vector<SchemeRef> exceptionArguments_;
    std::size_t frameLimit_ = kDefaultFrameLimit;
    std::size_t stepLimit_ = 0;
    std::size_t steps_ = 0;
    SchemeRef beginForm_;
    SchemeRef ifForm_;
};

// The one kernel of the game, built at its first use (the program asks for
// it before anything else that reads Scheme data) with the default home
// directory and start-up file, and destroyed at exit.
SchemeKernel& schemeKernel();

// Reports an evaluation message ("**** [%03d]" and the text, up to two
// texts filled in) to the kernel's error port with a stack trace, and sets
// the failed mark: the evaluation is abandoned at the loop's next step.
void evalError(SchemeKernel& kernel, int number, const char* text1 = nullptr, const char* text2 = nullptr);
void printStackTrace(SchemeKernel& kernel);
void printFrame(SchemeKernel& kernel, const SchemeFrame& frame, const SchemeRef& port);
