// The installed cycle steps of the other rules.
#include "ai/rules/cycle_steps.h"

namespace {
RuleCycleSteps installed;
}

void installRuleCycleSteps(const RuleCycleSteps& steps) {
    installed = steps;
}

const RuleCycleSteps& ruleCycleSteps() {
    return installed;
}
