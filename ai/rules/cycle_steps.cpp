// The installed cycle steps of the other rules.
#include "ai/rules/cycle_steps.h"

namespace {
RuleCycleSteps installedRuleSteps;
}

void installRuleCycleSteps(const RuleCycleSteps& steps) {
    installedRuleSteps = steps;
}

const RuleCycleSteps& ruleCycleSteps() {
    return installedRuleSteps;
}
