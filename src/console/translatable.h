#pragma once

// Marks one of the program's own English texts that is reported later, not where it is
// written: xgettext finds it by this name for the catalog, and the report translates it
// (messages::Translated).
constexpr const char* Translatable(const char* english) { return english; }
