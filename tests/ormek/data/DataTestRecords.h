/*
 * Supplies the records that the table, key-value and JSON tests fill from text and then compare
 * with expected values. A record lists its members in DescribeMembers, pairing the name used in
 * the text with a member pointer, and the readers go by that list. Settings starts with telling
 * values such as Volume 5, so a test can see whether a row reached a member.
 */
#pragma once
// Record and enumeration types shared by the data tool tests.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "ormek/data/ConfigDataBase.h"
#include "ormek/data/DataType.h"

namespace testdata {

// The gap before High separates a member's value from its position: it must write to JSON as 5,
// not 2.
enum class Tier : std::int32_t { Low = 0, Mid = 1, High = 5 };
ORMEK_ENUM_NAMES(Tier, Low, Mid, High)

// A table row with one member of most kinds.
struct Sample : ormek::ConfigDataBase<std::int32_t> {
    std::string Name = "unnamed";
    float Speed = 0;
    bool Open = false;
    Tier Level = Tier::Low;
    glm::vec3 Position{0};
    std::vector<std::int32_t> Items;
    ormek::OrderedMap<std::int32_t, std::int32_t> Counts;

    static void DescribeMembers(ormek::MemberTable<Sample>& m) {
        // Id is inherited, so this pointer has the base class's member type and Field must accept
        // that too.
        m.Field("Id", &Sample::Id)
            .Field("Name", &Sample::Name)
            .Field("Speed", &Sample::Speed)
            .Field("Open", &Sample::Open)
            .Field("Level", &Sample::Level)
            .Field("Position", &Sample::Position)
            .Field("Items", &Sample::Items)
            .Field("Counts", &Sample::Counts);
    }
};

// A record read from the key-value form.
struct Settings {
    std::string Title = "none";
    std::int32_t Volume = 5;
    double Scale = 1;
    std::vector<std::string> Tags;
    glm::vec2 Offset{0};

    static void DescribeMembers(ormek::MemberTable<Settings>& m) {
        m.Field("Title", &Settings::Title)
            .Field("Volume", &Settings::Volume)
            .Field("Scale", &Settings::Scale)
            .Field("Tags", &Settings::Tags)
            .Field("Offset", &Settings::Offset);
    }
};

// A record keyed by text.
struct Word : ormek::ConfigDataBase<std::string> {
    std::string Text;
    static void DescribeMembers(ormek::MemberTable<Word>& m) {
        m.Field("Id", &Word::Id).Field("Text", &Word::Text);
    }
};

} // namespace testdata
