// Two stations on 127.0.0.1, each in a process of its own (the moving
// bodies of a station are the process's): a crate hosted on the first is
// hit by a ball hosted on the second. The hit travels to the crate's host
// as a message, the crate moves there, and its guest copy on the second
// station comes to rest within 1 cm of where the crate rests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "moving/roadside_registry.h"
#include "moving/tests/moving_test_support.h"
#include "moving/trash_box.h"
#include "net/tests/session_fixture.h"
#include "testkit/roadside_fixture.h"

namespace {

using movingtest::FakeMovingWorld;

constexpr int kCrate = 2;
constexpr int kMaxFrames = 4000;
// The copy must stay within 1 cm of the host's pose for this many frames.
constexpr int kSettledFrames = 20;
// Once a station waits for the other, it leaves it the processor.
constexpr int kYieldMicroseconds = 500;

// One frame of a station: its bodies, the exchange, then the guest copies
// take what arrived.
void stationFrame(testkit::MovingScene& scene, FakeMovingWorld& fake) {
    scene.frame();
    runGuestCopyUpdates();
    fake.clock = scene.world.totalTime;
}

// The guest station: throws its ball at the crate's copy, then waits for the
// host's resting pose, takes the ball away and answers 0 when the copy rests
// within 1 cm of that pose.
int runGuestStation(NetStation& station, int fromHost) {
    FakeMovingWorld fake;
    testkit::MovingScene scene(0.02, &station);
    NameTable::define(scene.room->getName(), scene.room);
    _MovingItem* copy = nullptr;
    scene.world.factory = [&](const char* object, const qvMatrix& m, int netId) {
        if (std::strcmp(object, "crate") != 0) return 0;
        copy = makeGuestRoadsideObject(&scene.world, scene.room, scene.ballObject(0.5f, "crate"), m, kCrate,
                                       0, 0, netId);
        return 1;
    };
    testkit::TestBall* ball = nullptr;
    float hostPose[12];
    size_t got = 0;
    for (int frame = 0; frame < kMaxFrames && got < sizeof hostPose; ++frame) {
        stationFrame(scene, fake);
        if (copy && !ball) {
            ball = new testkit::TestBall(scene, qvVector(-3, 0, 0.8f), 0.3f, 50, "ball");
            ball->setActiveFlag(1);
            ball->set_V(qvVector(12, 0, 0), "throw");
            ball->make_out();
        }
        const ssize_t n = read(fromHost, reinterpret_cast<char*>(hostPose) + got, sizeof hostPose - got);
        if (n > 0) got += static_cast<size_t>(n);
        if (ball) usleep(kYieldMicroseconds);
    }
    if (got < sizeof hostPose || !copy) return 2;
    // The ball is taken away: with no active body near, the copy takes the
    // host's pose as soon as it arrives (the other station runs at its own
    // pace, so the frames here leave it time).
    delete ball;
    const qvVector rest(hostPose[9], hostPose[10], hostPose[11]);
    int near = 0;
    for (int frame = 0; frame < kMaxFrames && near < kSettledFrames; ++frame) {
        stationFrame(scene, fake);
        near = length(copy->M.row[3] - rest) <= 0.01f ? near + 1 : 0;
        usleep(kYieldMicroseconds);
    }
    if (near >= kSettledFrames) return 0;
    std::fprintf(stderr, "copy at %f %f %f, host at %f %f %f\n", static_cast<double>(copy->M.row[3].x),
                 static_cast<double>(copy->M.row[3].y), static_cast<double>(copy->M.row[3].z),
                 static_cast<double>(rest.x), static_cast<double>(rest.y), static_cast<double>(rest.z));
    return 1;
}

}  // namespace

TEST(RoadsideNetworkTest, ACrateHitByAnotherStationsBallRestsAlikeOnBothStations) {
    nettest::VirtualClock clock;
    nettest::Warnings warned;
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::loadRoadsideKinds();
    nettest::Session session(1);
    ASSERT_TRUE(session.ready);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[1]);
        fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
        _exit(runGuestStation(session.guest(0).station, pipeEnds[0]));
    }
    close(pipeEnds[0]);

    FakeMovingWorld fake;
    testkit::MovingScene scene(0.02, &session.host.station);
    NameTable::define(scene.room->getName(), scene.room);
    scene.world.factory = [&](const char* object, const qvMatrix& m, int netId) {
        if (std::strcmp(object, "ball") != 0) return 0;
        new testkit::TestBall(scene, netId, m.row[3], 0.3f, "ball");
        return 1;
    };
    auto* crate = dynamic_cast<_TrashBox*>(makeHostRoadsideObject(
        &scene.world, scene.room, scene.ballObject(0.5f, "crate"), translationMatrix(0, 0, 1), kCrate, 0, 0));
    ASSERT_NE(crate, nullptr);
    const qvVector start = crate->M.row[3];
    bool moved = false, sent = false;
    int status = -1;
    for (int frame = 0; frame < 5 * kMaxFrames; ++frame) {
        stationFrame(scene, fake);
        if (moved) usleep(kYieldMicroseconds);
        moved = moved || crate->scheduled;
        if (moved && !crate->scheduled && !sent) {
            float pose[12];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) pose[3 * r + c] = crate->M.row[r][c];
            ASSERT_EQ(write(pipeEnds[1], pose, sizeof pose), static_cast<ssize_t>(sizeof pose));
            sent = true;
        }
        if (waitpid(child, &status, WNOHANG) == child) break;
        status = -1;
    }
    close(pipeEnds[1]);
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(sent);
    EXPECT_GT(length(crate->M.row[3] - start), 0.002f);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    NameTable::clear();
}
