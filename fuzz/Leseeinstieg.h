#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zyklora::fuzz {

/// One reader of outside input, fed its input as the panel or the preset tool feeds it a file's
/// or a message's bytes: the fuzz target of the same name and the test of its findings call it.
struct Leseeinstieg {
    /// What the reader made of one input: taken, or refused; with the messages and notes it
    /// gave either way.
    struct Ausgang {
        bool gelesen = false;
        std::vector<std::string> meldungen;
    };

    /// The target's name, also that of its corpus and findings folders.
    const char* name;
    Ausgang (*lesen)(std::string_view daten);

    /// Every reader, one fuzz target each.
    static const std::vector<Leseeinstieg>& alle();
    /// The reader named `name`, or null.
    static const Leseeinstieg* finden(std::string_view name);
};

}  // namespace zyklora::fuzz
