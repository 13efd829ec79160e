// The installed cycle steps of the other rules.
#include "ai/rules/cycle_steps.h"

namespace {

RuleCycleSteps& installedSteps() {
    static RuleCycleSteps steps;
    return steps;
}

}  // namespace

void installRuleCycleSteps(const RuleCycleSteps& steps) {
    installedSteps() = steps;
}

const RuleCycleSteps& ruleCycleSteps() {
    return installedSteps();
}
