// Two stations on the loopback interface, each in a process of its own (the
// moving bodies of a station are its process's): a crate that the first
// station hosts stands on the road, the second station keeps its guest
// copy and throws a ball of its own at it. The hit travels to the crate's
// host, the crate is knocked away there, and its copy comes to rest where the
// crate rests. Then the host unloads the crate's module (the crate's state
// goes into the world's object registry) and loads it again: the crate is
// back where it lay, and so is the new copy on the other station.
// Prints what each station sees and answers 1 when something is not as it
// should be.
//
//   rovan_roadside_demo
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/name_table.h"
#include "moving/damage_entry.h"
#include "moving/moving_item.h"
#include "moving/moving_world.h"
#include "moving/roadside_record.h"
#include "moving/roadside_registry.h"
#include "moving/trash_box.h"
#include "testkit/guest_process.h"
#include "testkit/loopback_session.h"
#include "testkit/moving_scene.h"
#include "testkit/recording_moving_world.h"
#include "testkit/roadside_fixture.h"
#include "testkit/temp_dir.h"

namespace {

constexpr double kStep = 0.02;
constexpr int kCrateAO = 2;  // the fixture's "crate" kind
constexpr int kCrateId = 200000 + 1000 * kCrateAO;
constexpr const char* kModule = "ya";  // module names have two letters
// A station gives up waiting for the other after this many frames.
constexpr int kMaxFrames = 6000;
// The ball flies for this long before it is taken away.
constexpr int kBallFrames = 200;
// The copy must stay within 1 cm of the host's pose for this many frames.
constexpr int kSettledFrames = 20;
constexpr float kSamePlace = 0.01f;
// The ball knocks the crate at least this far (or tips it this much).
constexpr float kKnockedAway = 0.1f;
// Once a station waits for the other, it leaves it the processor.
constexpr int kYieldMicroseconds = 500;

// What the stations tell each other besides the game's own exchange: a
// word, and for a pose its four rows.
enum Word : int32_t { kReady = 1, kBallGone, kPose, kCopyRests, kReloadedPose, kDone };
struct Note {
    int32_t word = 0;
    float pose[12] = {};
};

// This process's end of each pipe to the other station.
class Line {
public:
    Line(int in, int out) : in_(in), out_(out) {}
    void send(Word word, const qvMatrix* m = nullptr) {
        Note n;
        n.word = word;
        if (m)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) n.pose[3 * r + c] = m->row[r][c];
        const char* p = reinterpret_cast<const char*>(&n);
        for (size_t left = sizeof n; left > 0;) {
            const ssize_t w = write(out_, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return;
            p += w;
            left -= static_cast<size_t>(w);
        }
    }
    // The next whole note, when one has arrived.
    bool poll(Note& note) {
        const ssize_t n = read(in_, reinterpret_cast<char*>(&pending_) + got_, sizeof pending_ - got_);
        if (n > 0) got_ += static_cast<size_t>(n);
        if (got_ < sizeof pending_) return false;
        note = pending_;
        got_ = 0;
        return true;
    }

private:
    int in_, out_;
    Note pending_;
    size_t got_ = 0;
};

qvMatrix poseOf(const Note& n) {
    qvMatrix m;
    for (int r = 0; r < 4; ++r) m.row[r] = qvVector(n.pose[3 * r], n.pose[3 * r + 1], n.pose[3 * r + 2]);
    return m;
}

// The moving bodies' view of the game: only the world clock.
// The world's clock is the station's.
using DemoWorld = testkit::RecordingMovingWorld;

// A station of the demo: its scene, the frame and the exchange.
struct Station {
    Station(const char* name, NetStation& station, Line& line)
        : name(name), scene(kStep, &station), line(line) {
        NameTable::define(scene.room->getName(), scene.room);
    }
    ~Station() { NameTable::clear(); }

    // One frame: the bodies, the exchange, then the guest copies take what
    // arrived.
    void frame(bool waiting) {
        scene.frame();
        runGuestCopyUpdates();
        world.clock = scene.world.totalTime;
        if (waiting) usleep(kYieldMicroseconds);
    }
    // Frames until a note arrives; false when none comes.
    bool await(Note& note) {
        for (int i = 0; i < kMaxFrames; ++i) {
            frame(true);
            if (line.poll(note)) return true;
        }
        std::printf("%s: the other station fell silent\n", name);
        return false;
    }
    void print(const char* what, const qvMatrix& m) const {
        std::printf("%s: %-28s at %7.3f %7.3f %7.3f, up %6.3f %6.3f %6.3f\n", name, what,
                    static_cast<double>(m.row[3].x), static_cast<double>(m.row[3].y),
                    static_cast<double>(m.row[3].z), static_cast<double>(m.row[2].x),
                    static_cast<double>(m.row[2].y), static_cast<double>(m.row[2].z));
        std::fflush(stdout);
    }

    const char* name;
    DemoWorld world;
    testkit::MovingScene scene;
    Line& line;
};

// ---- the station that keeps the copy and throws the ball

// Frames until the newest copy stays within 1 cm of the pose.
bool copyComesToRest(Station& s, _MovingItem* const& copy, const qvMatrix& pose) {
    int near = 0;
    for (int frame = 0; frame < kMaxFrames && near < kSettledFrames; ++frame) {
        s.frame(true);
        // The copy goes when the host's crate does.
        if (!validMovingItemRef(copy)) break;
        near = length(copy->M.row[3] - pose.row[3]) <= kSamePlace ? near + 1 : 0;
    }
    if (near < kSettledFrames) {
        std::printf("guest: the copy does not rest where the crate does\n");
        return false;
    }
    s.print("the copy rests", copy->M);
    return true;
}

int runGuest(NetStation& station, Line& line) {
    Station s("guest", station, line);
    _MovingItem* copy = nullptr;
    int copies = 0;
    s.scene.world.factory = [&](const char* object, const qvMatrix& m, int netId) {
        if (std::strcmp(object, "crate") != 0) return 0;
        copy = makeGuestRoadsideObject(&s.scene.world, s.scene.room, s.scene.ballObject(0.5f, "crate"), m,
                                       kCrateAO, 0, 0, netId);
        ++copies;
        return 1;
    };
    line.send(kReady);
    for (int frame = 0; frame < kMaxFrames && !copy; ++frame) s.frame(true);
    if (!copy) {
        std::printf("guest: no copy of the crate arrived\n");
        return 1;
    }
    // The copy takes a few of the host's poses before the ball is thrown.
    for (int i = 0; i < 10; ++i) s.frame(true);
    s.print("the copy stands", copy->M);
    auto* ball = new testkit::TestBall(s.scene, qvVector(-3, 0, 0.8f), 0.3f, 50, "ball");
    ball->setActiveFlag(1);
    ball->set_V(qvVector(12, 0, 0), "throw");
    ball->make_out();
    std::printf("guest: a ball of 50 kg thrown at 12 m/s\n");
    for (int frame = 0; frame < kBallFrames; ++frame) {
        s.frame(true);
        if (frame % 25 == 24) s.print("the copy", copy->M);
    }
    s.print("the ball is taken away", ball->M);
    delete ball;
    // What the ball's last hits sent reaches the host before the word does.
    for (int i = 0; i < 25; ++i) s.frame(true);
    line.send(kBallGone);

    Note note;
    if (!s.await(note) || note.word != kPose) return 1;
    const bool rested = copyComesToRest(s, copy, poseOf(note));
    line.send(rested ? kCopyRests : kDone);
    if (!rested) return 1;

    // The host unloads and reloads the module: a new copy appears.
    if (!s.await(note) || note.word != kReloadedPose) return 1;
    for (int frame = 0; frame < kMaxFrames && copies < 2; ++frame) s.frame(true);
    if (copies < 2) {
        std::printf("guest: the reloaded crate sent no copy\n");
        return 1;
    }
    const bool back = copyComesToRest(s, copy, poseOf(note));
    line.send(kDone);
    return back ? 0 : 1;
}

// ---- the station that hosts the crate

// The crate's record as the yard's module first holds it: standing upright
// 1 m above the road (it drops onto it when made).
void storeStandingCrate(AnmRegistry& registry, const Station& s) {
    RoadsideRecord r;
    r.aoNumber = kCrateAO;
    r.M = translationMatrix(0, 0, 1);
    setRoadsideName(r.roomName, s.scene.room->getName());
    setRoadsideName(r.nodeName, "crate");
    const std::vector<uint8_t> bytes = writeRoadsideRecord(r);
    registry.setObjectData(kCrateId, kModule, static_cast<int32_t>(bytes.size()), bytes.data());
}

_MovingItem* loaded(AnmRegistry& registry) {
    return static_cast<_MovingItem*>(registry.getObject(kCrateId)->loaded);
}

bool runHost(NetStation& station, Line& line) {
    Station s("host ", station, line);
    AnmRegistry registry;
    registry.addClass(kCrateId / 1000);
    registry.createObject(kCrateId, kModule);
    installRoadsideHooks(&registry, &s.scene.world);
    NameTable::define("crate", s.scene.ballObject(0.5f, "crate"));
    s.scene.world.factory = [&](const char* object, const qvMatrix& m, int netId) {
        if (std::strcmp(object, "ball") != 0) return 0;
        new testkit::TestBall(s.scene, netId, m.row[3], 0.3f, "ball");
        return 1;
    };
    storeStandingCrate(registry, s);

    bool good = false;
    Note note;
    if (s.await(note) && note.word == kReady) {
        registry.loadModule(kModule);
        _MovingItem* crate = loaded(registry);
        const qvMatrix start = crate->M;
        s.print("the crate stands", start);
        // The ball flies on the other station; the crate runs here.
        while (s.await(note) && note.word != kBallGone) {
        }
        for (int frame = 0; frame < kMaxFrames && crate->scheduled; ++frame) s.frame(true);
        const qvMatrix rest = crate->M;
        const bool moved = length(rest.row[3] - start.row[3]) > kKnockedAway ||
                           length(rest.row[2] - start.row[2]) > kKnockedAway;
        s.print(moved ? "the crate was knocked away" : "the crate never moved", rest);
        line.send(moved ? kPose : kDone, &rest);

        if (moved && s.await(note) && note.word == kCopyRests) {
            registry.unloadModule(kModule);
            RoadsideRecord kept;
            const AnmObject* object = registry.getObject(kCrateId);
            const bool stored = readRoadsideRecord(object->data.data(), object->data.size(), kept);
            std::printf("host : the module is unloaded; the registry keeps the crate at %.3f %.3f %.3f\n",
                        static_cast<double>(kept.M.row[3].x), static_cast<double>(kept.M.row[3].y),
                        static_cast<double>(kept.M.row[3].z));
            s.frame(false);
            registry.loadModule(kModule);
            crate = loaded(registry);
            s.print("the module is loaded again", crate->M);
            line.send(kReloadedPose, &crate->M);
            const bool same = stored && movingItemArray().count == 1 &&
                              length(crate->M.row[3] - rest.row[3]) <= kSamePlace &&
                              length(crate->M.row[2] - rest.row[2]) <= kSamePlace;
            good = same && s.await(note) && note.word == kDone;
        }
    }
    installRoadsideHooks(nullptr, nullptr);
    return good;
}

}  // namespace

int main() {
    testkit::VirtualClock clock;
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::loadRoadsideKinds();
    testkit::Session session(1);
    if (!session.ready) {
        std::printf("the two stations could not meet on 127.0.0.1\n");
        return 1;
    }
    testkit::GuestProcess guest([&](testkit::PipeEnds ends) {
        Line line(ends.in, ends.out);
        return runGuest(session.guest(0).station, line);
    });
    if (!guest.started()) return 1;
    Line line(guest.ends().in, guest.ends().out);
    const bool hosted = runHost(session.host.station, line);
    const bool good = hosted && guest.finish(2.0) == 0;
    std::printf(good ? "as expected\n" : "NOT as expected\n");
    return good ? 0 : 1;
}
