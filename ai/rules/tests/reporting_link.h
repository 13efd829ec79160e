// A recording game link that also keeps the delivery reports it was sent.
#pragma once

#include "ai/rules/order_loading.h"
#include "ai/world/player_messages.h"
#include "testkit/recording_game_link.h"

struct ReportingLink : testkit::RecordingGameLink {
    int reports = 0;
    DeliveryReport last;
    int onWorldEvent(PlayerId p, int kind, void* data) override {
        if (kind == kMessageResult) {
            ++reports;
            last = *static_cast<DeliveryReport*>(data);
        }
        return testkit::RecordingGameLink::onWorldEvent(p, kind, data);
    }
};
