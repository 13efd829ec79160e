// The kernel: its construction (the language and the start-up file), its
// live-value list, cycle breaking and leak check, and the game's one kernel.
#include "scheme/scheme_kernel.h"

#include <cstdio>

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "scheme/scheme_special_forms.h"
#include "scheme/scheme_string.h"

SchemeLiveList::SchemeLiveList() {
    head_.next = &tail_;
    tail_.prev = &head_;
}

SchemeLiveList::~SchemeLiveList() {
    // Values that outlive the list (leaks held by the embedding program) are
    // cut loose, so that their later deletion touches nothing of ours.
    SchemeLinkedCollectable* value = head_.next;
    while (value && value != &tail_) {
        SchemeLinkedCollectable* next = value->next;
        value->next = nullptr;
        value->prev = nullptr;
        value = next;
    }
    head_.next = nullptr;
    tail_.prev = nullptr;
}

void SchemeLiveList::insert(SchemeLinkedCollectable* value) {
    value->next = head_.next;
    value->prev = &head_;
    head_.next->prev = value;
    head_.next = value;
}

std::size_t SchemeLiveList::size() const {
    std::size_t n = 0;
    for (const SchemeLinkedCollectable* v = head_.next; v != &tail_; v = v->next) ++n;
    return n;
}

void SchemeLiveList::breakCycles(const std::vector<SchemeContinuation*>& continuations) {
    std::vector<SchemeRef> held;
    held.reserve(size() + continuations.size());
    for (SchemeLinkedCollectable* v = head_.next; v != &tail_; v = v->next) held.emplace_back(v);
    for (SchemeContinuation* c : continuations) held.emplace_back(c);
    for (SchemeRef& ref : held) ref.object()->dropReferences();
    held.clear();
}

SchemeKernel::SchemeKernel(const char* homeDirectory, const char* initFile, SchemeBuiltinSet builtins) {
    SchemeEnvironmentPtr global = makeEnvironment(*this);
    globalEnvironment_ = global;
    struct FormName {
        const char* name;
        SpecialFormKind kind;
    };
    static const FormName kForms[] = {
        {"lambda", SpecialFormKind::Lambda}, {"begin", SpecialFormKind::Begin},
        {"define", SpecialFormKind::Define}, {"if", SpecialFormKind::If},
        {"quote", SpecialFormKind::Quote},   {"set!", SpecialFormKind::Set},
        {"eval", SpecialFormKind::Eval},     {"call-with-current-continuation", SpecialFormKind::CallCC},
        {"apply", SpecialFormKind::Apply},
    };
    for (const FormName& form : kForms) {
        SchemeSpecialFormPtr object = makeSpecialForm(form.kind);
        if (form.kind == SpecialFormKind::Begin) beginForm_ = object;
        if (form.kind == SpecialFormKind::If) ifForm_ = object;
        global->defineName(form.name, object);
    }
    registerSchemeBuiltins(*this, global, builtins);
    global->defineName("home-directory", makeString(homeDirectory ? homeDirectory : kDefaultHomeDirectory));
    interactionEnvironment_ = copyEnvironment(*this, global);
    currentInputPort_ = makeStreamPort(stdin, kPortRead);
    currentOutputPort_ = makeStreamPort(stdout, kPortWrite);
    errorPort_ = makeStreamPort(stderr, kPortWrite);
    readInitFile(initFile ? initFile : kDefaultInitFile);
}

void SchemeKernel::readInitFile(const char* name) {
    SchemePortPtr port = makeFilePort(name, kPortRead);
    if (port->openFailed()) return;
    // Only the first datum: a start-up file with more to do wraps it in one
    // form.
    SchemeRef datum = readDatum(*this, port);
    if (!datum.isNull()) evaluate(datum);
}

SchemeKernel::~SchemeKernel() {
    currentInputPort_.reset();
    currentOutputPort_.reset();
    errorPort_.reset();
    interactionEnvironment_.reset();
    globalEnvironment_.reset();
    beginForm_.reset();
    ifForm_.reset();
    frames_.clear();
    exceptionArguments_.clear();
    live_.breakCycles(continuations_.live());
    // Continuations the embedding program still holds must not find this
    // kernel when they go.
    for (SchemeContinuation* continuation : continuations_.live()) continuation->detach();
    continuations_.clear();
    if (!live_.empty()) schemeReport(kMsgMemoryLeak, kSeverityInformation);
}

void SchemeKernel::defineEmbedded(SchemeRef environment, const char* name, EmbeddedHandler handler) {
    SchemeEnvironmentPtr target = environment;
    target->defineName(name, makeEmbeddedProcedure(*this, handler, name));
}

namespace {

void setPort(SchemeRef& slot, const SchemeRef& port) {
    SchemePortPtr checked = port;  // anything but a port ends the program
    slot = checked;
}

}  // namespace

void SchemeKernel::setCurrentInputPort(const SchemeRef& port) {
    setPort(currentInputPort_, port);
}

void SchemeKernel::setCurrentOutputPort(const SchemeRef& port) {
    setPort(currentOutputPort_, port);
}

void SchemeKernel::setErrorPort(const SchemeRef& port) {
    setPort(errorPort_, port);
}

SchemeKernel& schemeKernel() {
    // Built at the first call, so its construction order among the
    // program's statics is the order of use; destroyed at exit after
    // everything built later.
    static SchemeKernel kernel;
    return kernel;
}
