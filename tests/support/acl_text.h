#pragma once

// A file's ACL as getfacl and setfacl (the acl package) show and set it, for the tests
// of who may read pelu.ID.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Whether both tools are there; the tests skip without them.
inline bool AclToolsInstalled() {
  return std::system("command -v setfacl >/dev/null && command -v getfacl >/dev/null") == 0;
}

// Every entry, numeric, without the file's name.
inline std::string AclOf(const std::string& path) {
  const std::string command = "getfacl -cpn '" + path + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  std::array<char, 256> chunk{};
  while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get()) != nullptr) {
    text += chunk.data();
  }
  return text;
}

inline bool SetAcl(const std::string& arguments, const std::string& path) {
  return std::system(("setfacl " + arguments + " '" + path + "'").c_str()) == 0;
}
