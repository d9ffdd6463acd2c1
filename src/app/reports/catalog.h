#pragma once

// The German catalog, po/de.po as msgfmt compiled it, built into the program.
namespace catalog {

// The German for one of the program's own English texts; nullptr where the catalog has
// none (a fixed German text, or one not translated yet).
const char* German(const char* english);

}  // namespace catalog
