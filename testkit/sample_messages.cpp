// The sample world's message table. The texts keep to the sample fonts'
// letters, digits and ",.:-%/" (no "$", "?", "!", quotes or brackets), and
// every line stays well below the reader's line length.
#include "testkit/sample_messages.h"

#include <map>
#include <utility>

#include "testkit/message_table_writer.h"

namespace testkit {

namespace {

// A control's tool tip is the message 26 above its command id.
constexpr int kToolTipOffset = 26;

// The command ids of the game's screens with the tip each shows.
const std::pair<int, const char*> kControlTips[] = {
    // The main menu.
    {101, "Record a game or replay one"},
    {102, "Play a single game"},
    {103, "Choose the keys and the wheel"},
    {104, "Play with other stations"},
    {105, "Choose or make your driver"},
    {106, "Watch the demo"},
    {107, "Choose the display and the detail"},
    {108, "Leave the game"},
    // The single game page and the host's choices.
    {109, "Start a new game"},
    {110, "Load a saved game"},
    {111, "Arcade: drive and race"},
    {112, "Simulation: run a trucking business"},
    {113, "How much traffic is on the roads"},
    {114, "The time of day the game starts at"},
    {115, "The weather the game starts with"},
    {116, "The saved games"},
    {117, "Choose the game to replace"},
    {118, "Join a game on another station"},
    {119, "Host a game for other stations"},
    {120, "Next truck"},
    {121, "Previous truck"},
    {122, "Next colour"},
    {123, "How the stations connect"},
    {124, "Host the game and wait for the other stations"},
    // The driver page.
    {125, "The drivers"},
    {126, "Type the driver name"},
    {127, "Delete this driver"},
    {128, "Next company logo"},
    {129, "Previous company logo"},
    {130, "Next photo"},
    {131, "Previous photo"},
    // The graphics page.
    {132, "Find the best detail for this computer"},
    {133, "Previous display adapter"},
    {134, "Next display adapter"},
    {135, "Play at 640 x 480"},
    {136, "Play at 800 x 600"},
    {137, "Play at 1024 x 768"},
    {138, "Play at the largest size"},
    // The controls page.
    {141, "Back to the standard keys"},
    {142, "Previous input device"},
    {143, "Next input device"},
    // The records page.
    {145, "Replay the chosen recording"},
    {146, "Record the next game"},
    {147, "Do not record"},
    {148, "Type the recording name"},
    {149, "The recordings"},
    // The host's worlds.
    {150, "Drive on the roads of the country"},
    {151, "Race on the track"},
    {152, "Play ball with trucks"},
    // Questions and popups.
    {153, "Yes, leave the game"},
    {154, "No, go on playing"},
    {155, "Cancel"},
    {156, "Try again"},
    {157, "Start the game with the stations listed"},
    {158, "Keep this display mode"},
    {159, "Go back to the display mode before"},
    {160, "Yes"},
    {161, "No"},
    {162, "Start the game"},
    // The Esc menu.
    {163, "Back to the main menu"},
    {164, "Sound volumes"},
    {165, "The wheel and the keys"},
    {166, "Call a tow truck"},
    {167, "Save the game"},
    {168, "Start this game again"},
    {169, "Leave the game"},
    {170, "Save the game, then leave"},
    {171, "Leave without saving"},
    {172, "Back to the game"},
    {173, "Save under this name"},
    {174, "Type a name for the saved game"},
    // The wheel and sound pages.
    {175, "How strongly the wheel steers"},
    {176, "How strongly the wheel centres"},
    {177, "The wheel force"},
    {178, "Automatic gears"},
    {179, "Manual gears"},
    {180, "Volume of the effects"},
    {181, "Volume of the music"},
    {182, "Volume of the engine"},
    {183, "Volume of the skidding tyres"},
    {184, "Keep these settings"},
    // The status and radio screens.
    {185, "Drive this employee truck yourself"},
    {186, "Fire this employee"},
    {187, "Your employees"},
    {188, "Search for someone to talk to"},
    {189, "Talk on the radio"},
    // The talk screens: police, racketeer, competing driver, neighbour.
    {190, "Offer to pay the fine on the spot"},
    {191, "Offer money to be let go"},
    {192, "Offer money to forget the record"},
    {193, "Say goodbye"},
    {194, "Pay for protection"},
    {195, "Pay off what you owe"},
    {196, "Buy a vehicle"},
    {197, "Say goodbye"},
    {198, "Offer money to give up the race"},
    {199, "Offer money to leave your order alone"},
    {200, "Say goodbye"},
    {202, "Ask for a tow to the road"},
    {203, "Buy a vehicle"},
    {204, "Say goodbye"},
    {206, "Agree"},
    {207, "Refuse"},
    // The replay controls.
    {208, "Faster"},
    {209, "Slower"},
    {210, "Play forward"},
    {211, "Play backward"},
    {212, "Stop"},
    {213, "One frame forward"},
    {214, "One frame back"},
    {215, "From the start"},
    {216, "End the replay"},
    // The records page's delete button.
    {281, "Delete the chosen recording"},
};

// The service screen's equipment, one pair of commands each.
const char* const kServiceItems[] = {
    "the engine",         "the oil",       "the anti-lock brakes",
    "the suspension",     "the brakes",    "the engine brake",
    "the chassis",        "the glass",     "the navigator",
    "the tyres",          "the scanner",   "the signal",
    "the extinguisher",   "the fuel tank", "the radio",
    "the radar detector",
};
constexpr int kServiceFirstCommand = 217;

std::map<int, std::string> messages() {
    const std::string internal = "Internal error, please contact the developers ";
    std::map<int, std::string> m = {
        {0, internal},
        // The installation checks of the system view.
        {1, "The game is not installed here: run its installer first"},
        {2, "The game is not set up: run its setup first"},
        // The banner: a lap done (laps done, laps), a check point missed
        // (two lines), a check point passed (its number, 0, shown as
        // nothing), the game's end and a station joining.
        {3, "Lap %d of %d done"},
        {4, "Wrong check point"},
        {5, "Go back to the one you missed"},
        {6, "Check point passed%.0d"},
        {7, "Game over"},
        {8, "A station joined the game"},
        // The tow service's bills (the cost) and its refusal; the repair
        // place's bill shares the called tow's text.
        {9, "The tow truck brought you back to the road for %d"},
        {10, "Towing and repairs: %d paid"},
        {11, "Refuelled for %d"},
        {12, "No money for repairs: the tow truck only brought you back"},
        // The help panel's fixed rows.
        {14, "Menu"},
        {16, "Key help"},
        {19, "Truck state"},
        {20, "Scores"},
        {31, "Full gas+fast steer"},
        {32, "Reverse gear"},
        {66, "Company status"},
        {84, "Long lights"},
        {97, "Neutral, gears 1 to 9"},
        {104, "Quick save"},
        {105, "Quick load"},
        {106, "Radio"},
        {107, "Next camera car"},
        {108, "Pause"},
        // The key-binding page's labels.
        {17, "Sell"},
        {18, "Buy"},
        {21, "Road map"},
        {22, "Camera farther"},
        {23, "Camera nearer"},
        {24, "Camera right"},
        {25, "Camera left"},
        {26, "Outside view"},
        {29, "Wipers"},
        {30, "Horn"},
        {35, "Gear down"},
        {36, "Gear up"},
        {37, "Hand brake"},
        {38, "Brake"},
        {39, "Accelerate"},
        {40, "Steer right: tap"},
        {41, "Steer left: tap"},
        {62, "Lights"},
        {63, "Start the engine"},
        {64, "Couple the semitrailer"},
        {65, "Next pager line"},
        {102, "TV camera"},
        // The front end's popups: a display mode that failed (three lines),
        // too little texture memory (two lines), the host's gate closed, no
        // session could be made, the session lost, a join that timed out,
        // the host's list, the address page and the large mode's question.
        {43, "This display mode could not be set."},
        {44, "The game goes back to the mode before."},
        {45, "Choose another size or adapter."},
        {46, "Too little texture memory for large textures."},
        {47, "Small textures are used."},
        {67, "No answer from the host. Try again"},
        {68, "The game could not be created"},
        {74, "Waiting for the other stations"},
        {75, "Waiting for the host to start"},
        {76, "Stations joined:"},
        {77, "Type the host address,"},
        {78, "for example 127.0.0.1:21510,"},
        {79, "without a port the game takes 21510."},
        {80, "The host is found by the connection."},
        {96, "The host does not take more stations"},
        {120, "The large mode needs a fast display."},
        {121, "It is tried now for a few seconds."},
        {122, "Keep it when the picture is good."},
        {123, "Keep this display mode"},
        {124, "It is kept when you answer yes"},
        {125, "%d seconds left"},
        {309, "The connection to the host was lost"},
        {330, "The host refused: this driver's name is taken"},
        {331, "or the game is full. Change the driver's name."},
        {332, "This host address cannot be read."},
        {333, "Type a host, or host:port with a port 1-65535."},
        {334, "The host has ended the game"},
        // List entries: the first driver, the default recording, the
        // single page with no saved game, the quick save, the stations.
        {48, "Driver"},
        {81, "record"},
        {85, "no saved games"},
        {98, "joined"},
        {99, "waiting"},
        {103, "Quick save"},
        // The pager: the police after you (siren, helicopter), the police
        // gone, a guarded zone, the last charge, the score, the trade-in.
        {54, "Police: stop your truck"},
        {55, "Police helicopter: stop your truck"},
        {73, "The police lost your trail"},
        {86, "Score: %d"},
        {87, "Guarded zone ahead: turn back"},
        {100, "Last charge"},
        {119, "The truck you drove was sold to pay for the tow"},
        // The info panel: where loads are unloaded or bought, the offers
        // of a vehicle and of a job, the load number, its mass (tonnes),
        // its volume, and the stolen and used marks.
        {56, "Unload here"},
        {57, "Press the buy key to load here"},
        {58, "A vehicle for sale: press the buy key"},
        {60, "Load"},
        {70, "%.1f t"},
        {71, "%.1f m3"},
        {72, "A job is offered: press the buy key"},
        // The line at a loading or unloading point when the truck, as it
        // is, takes nothing there.
        {350, "Loaded: drive to the town marked D on the map"},
        {351, "Your load goes to another town"},
        {352, "Unloading point: loads for this town are taken here"},
        // The line at a petrol station where the truck buys nothing.
        {353, "Petrol station: the tank is full"},
        {354, "Petrol station: no cash for fuel"},
        {109, "STOLEN"},
        {110, "used"},
        // The road map's race start and the dashboard's labels; the gear
        // texts take the gear's letter, and the rev counter's figure is
        // hundreds of revolutions a minute. The board's clock runs from the
        // taking of a load (or a race's start) and stops at its end: it is
        // the trip's, not the day's, and says so.
        {88, "The race starts"},
        {89, "Place"},
        {90, "Trip time"},
        {91, "Auto %c"},
        {92, "Gear %c"},
        {93, "km/h"},
        {94, " x100 rpm"},
        {95, "of"},
        {101, "Orders"},
        // The radio: nobody in reach, then its five slots.
        {111, "Nobody in reach"},
        {112, "Police"},
        {113, "Racketeer"},
        {114, "Competing driver"},
        {115, "Neighbour"},
        {116, "Driver nearby"},
        // The viewer's hints.
        {117, "Out of fuel"},
        {118, "The engine is off: press Space"},
        // The tool tips of a control without an id of its own (2) and of
        // the key-binding page's entries (ids from 1000).
        {126, "Cancel"},
        // The driver page's line under the name field.
        {310, "Enter keeps the name"},
        {170, "Click, then press the key to bind"},
    };
    for (const auto& [id, tip] : kControlTips) m[id + kToolTipOffset] = tip;
    for (int k = 0; k < static_cast<int>(std::size(kServiceItems)); ++k) {
        m[kServiceFirstCommand + 2 * k + kToolTipOffset] = std::string("Fit ") + kServiceItems[k];
        m[kServiceFirstCommand + 2 * k + 1 + kToolTipOffset] = std::string("Remove ") + kServiceItems[k];
    }
    return m;
}

}  // namespace

std::string sampleMessagesText() {
    return messageTable(messages());
}

}  // namespace testkit
