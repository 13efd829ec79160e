// The bookkeeping of every cycle after all players moved: distances,
// filtered speeds and velocities, the base speed that paces the computer
// rivals, the advances employers pay their drivers and the fuel truckers
// pay.
#pragma once

// Above this (m/s) a move is a jump of position, not driving: the speed
// filters and the velocity ignore it.
constexpr double kJumpSpeed = 100.0;
// Per metre driven: a hired driver uses this share of its fee per metre;
// a free trucker pays this share of its fuel, an employer this one.
constexpr double kAdvancePerMetre = 0.001;
constexpr double kOwnFuelShare = 0.005;
constexpr double kEmployerFuelShare = 5e-05;
// An employer pays advances of ten fees.
constexpr double kAdvanceFees = 10.0;

void calculatePlayerSpeedsAndFares();
