// The identities (person name, sex, role, picture) that players take on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum IdentitySex : int32_t { kSexMale = 1, kSexFemale = 2 };
// Which players may take the identity.
enum IdentityRole : int32_t { kRoleTrucker = 1, kRoleMafia = 2, kRolePolice = 3 };
// Flag bit 0: a police identity that takes bribes.
constexpr int32_t kIdentityTakesBribes = 0x1;

struct IdentityRecord {
    int32_t sex = 0;
    std::string personName;
    int32_t flags = 0;
    // The game's picture number.
    int32_t picture = 0;
    int32_t role = 0;
    // How many players use the identity: the first counter for players of
    // kinds 1, 2, 5 and 6, the second for all others.
    std::array<int32_t, 2> useCounts{};
};
