#include "app/reports/messages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

namespace {

TEST(MessagesLanguage, LocaleAndLanguageChooseGermanAsGnuGettextReadsThem) {
  struct Case {
    const char* locale;
    const char* languages;
    bool german;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", nullptr, true},
      {"de_AT.ISO-8859-1", "", true},
      {"de_CH@euro", nullptr, true},
      {"de", nullptr, true},
      {"deu", nullptr, false},
      {"en_GB.UTF-8", nullptr, false},
      {"C.UTF-8", nullptr, false},
      // LANGUAGE's first language with a text decides; the others have none.
      {"C.UTF-8", "de", true},
      {"en_US.UTF-8", "fr:de_DE:en", true},
      {"de_DE.UTF-8", "en:de", false},
      {"de_DE.UTF-8", "fr:it", true},
      {"de_DE.UTF-8", "::", true},
      // In the C locale LANGUAGE does not count.
      {"C", "de", false},
      {"POSIX", "de", false},
      {nullptr, "de", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messages::ChoosesGerman(c.locale, c.languages), c.german)
        << (c.locale != nullptr ? c.locale : "(null)") << " / "
        << (c.languages != nullptr ? c.languages : "(null)");
  }
}

// The .po file's messages as pairs, read as msgfmt reads the plain ones it holds.
std::vector<std::pair<std::string, std::string>> CatalogSource() {
  std::ifstream in(std::string(PELU_SOURCE_DIR) + "/po/de.po");
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string line;
  std::string* into = nullptr;
  auto unquoted = [](const std::string& quoted) {
    std::string text;
    for (std::size_t i = quoted.find('"') + 1; i + 1 < quoted.size(); ++i) {
      if (quoted[i] == '\\') {
        ++i;
        text += quoted[i] == 'n' ? '\n' : quoted[i];
      } else {
        text += quoted[i];
      }
    }
    return text;
  };
  while (std::getline(in, line)) {
    if (line.rfind("msgid ", 0) == 0) {
      pairs.emplace_back();
      into = &pairs.back().first;
    } else if (line.rfind("msgstr ", 0) == 0) {
      into = &pairs.back().second;
    } else if (line.rfind('"', 0) != 0) {
      into = nullptr;
      continue;
    }
    if (into != nullptr) {
      *into += unquoted(line);
    }
  }
  return pairs;
}

class MessagesCatalog : public ::testing::Test {
 protected:
  void TearDown() override { messages::ChooseLanguage(false); }
};

// Every message of po/de.po comes back from the compiled-in catalog, found by its English.
TEST_F(MessagesCatalog, GermanHasEveryTranslationOfTheSource) {
  const auto pairs = CatalogSource();
  ASSERT_GT(pairs.size(), 1U) << "po/de.po not read";
  messages::ChooseLanguage(true);
  for (const auto& [english, german] : pairs) {
    if (english.empty()) {
      continue;  // the header
    }
    EXPECT_STREQ(messages::Translated(english.c_str()), german.c_str()) << english;
  }
  messages::ChooseLanguage(false);
  for (const auto& [english, german] : pairs) {
    EXPECT_STREQ(messages::Translated(english.c_str()), english.c_str());
  }
}

// A text the catalog lacks (a fixed German one, an empty one) stays as it is.
TEST_F(MessagesCatalog, TextsWithoutATranslationStayAsTheyAre) {
  messages::ChooseLanguage(true);
  for (const char* text : {"", "Stimmt diese Eingabe?", "DOS-Fehler #5 beim Schreiben aufgetreten!",
                           "unknown option ", "unknown optio", "~"}) {
    EXPECT_EQ(messages::Translated(text), text) << text;
  }
}

}  // namespace
