// The info panel's tests: the recording panel data as it stands, and the
// panel's messages.
#pragma once

#include <string>

#include "testkit/message_table_writer.h"
#include "testkit/recording_panel_data.h"

namespace infotest {

using FakePanelData = testkit::RecordingPanelData;

// The messages the panels show, as a message file's text.
inline std::string panelMessages() {
    return testkit::messageTable({{56, "Unload here"},
                                  {58, "Buy it?"},
                                  {60, "Order"},
                                  {70, "%.1f t"},
                                  {71, "%.0f m3"},
                                  {72, "Hire him?"},
                                  {109, "STOLEN"},
                                  {110, "USED"}});
}

}  // namespace infotest
