#include "app/reports/messages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// The script follows LC_CTYPE as set; each case sets it and puts the old one back.
class MessagesScript : public ::testing::Test {
 protected:
  void TearDown() override {
    std::setlocale(LC_CTYPE, previous_.c_str());
    messages::ChooseScript();
  }
  static bool Choose(const char* locale) {
    if (std::setlocale(LC_CTYPE, locale) == nullptr) {
      return false;
    }
    messages::ChooseScript();
    return true;
  }

 private:
  std::string previous_ = std::setlocale(LC_CTYPE, nullptr);
};

TEST_F(MessagesScript, UmlautsStayWhereTheLocaleTakesUtf8) {
  ASSERT_TRUE(Choose("C.UTF-8"));
  const char* text = "Prüfsumme, schließen, Änderung, Öl, Übung, größer, läuft";
  EXPECT_STREQ(messages::InScript(text).data(), text);
}

TEST_F(MessagesScript, EachUmlautBecomesItsTransliterationElsewhere) {
  ASSERT_TRUE(Choose("C"));
  struct Case {
    const char* own;
    const char* ascii;
  };
  const Case cases[] = {
      {"ä", "ae"},
      {"ö", "oe"},
      {"ü", "ue"},
      {"Ä", "Ae"},
      {"Ö", "Oe"},
      {"Ü", "Ue"},
      {"ß", "ss"},
      {"Die Programmdatei ist beschädigt (Prüfsumme falsch).",
       "Die Programmdatei ist beschaedigt (Pruefsumme falsch)."},
      {"schließen einander aus", "schliessen einander aus"},
      // Formats and plain ASCII pass as they are.
      {"%s:%d:%d: Zeile länger als %d Zeichen", "%s:%d:%d: Zeile laenger als %d Zeichen"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(messages::InScript(c.own).data(), c.ascii) << c.own;
  }
}

}  // namespace
