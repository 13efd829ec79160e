// Stations of one session on the loopback interface for the tests of the
// networked views (testkit/loopback_session.h).
#pragma once

#include <gtest/gtest.h>

#include "testkit/loopback_session.h"

namespace nettest {

using testkit::acceptEveryone;
using testkit::advanceClock;
using testkit::Session;
using testkit::Side;
using testkit::tcpIndex;
using testkit::until;

}  // namespace nettest
