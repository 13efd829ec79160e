// Installs the business rules' handlers of the periodic tasks a regular
// game runs. Tasks whose rules are not written yet run empty.
#pragma once

void installRuleTaskHandlers();

struct LifeCycleHooks;
// Adds the business rules' steps of the start of a game to the hooks.
void addRuleLifeCycleHooks(LifeCycleHooks& hooks);
