/*
 * Checks the services that tell the word queries what an Internet address, a letter or a
 * capitalisation exception is. The first tests call the classes and helper functions directly; the
 * last installs them all for a language and asks through the shared accessors. The address test
 * depends on the options record, which the fixture provides.
 */
#include "document/layout/TextServices.h"

#include <gtest/gtest.h>

#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

using TTextServicesTest = TOptionsFixture;

TEST_F(TTextServicesTest, InternetAddressesNeedADomainDotAndASchemeAnAtSignOrAKnownDomain) {
  const struct {
    const char* Text;
    bool Address;
  } cases[] = {
      {"www.example.xyz", true},       // www and a dot followed by two letters
      {"WWW.Example.xyz", true},
      {"ann@mail.example.xyz", true},  // an at sign and a dotted domain
      {"http://host.xy/path", true},
      {"ftp://10.0.0.1/file", true},   // a dot followed by a digit
      {"example.com", true},
      {"example.COM", true},           // upper case is no capitalised word
      {"Hello.World", false},          // capitalised extension, no scheme, no at sign
      {"report.doc", false},           // doc is no top-level domain
      {"c:\\docs.org\\a", false},      // a backslash behind the last dot
      {"www", false},                  // no dot at all
      {"mailto:x", false},
      {"", false},
  };
  const TInternetAddresses addresses;
  for (const auto& c : cases) EXPECT_EQ(addresses.IsInternetAddress(c.Text), c.Address) << c.Text;

  // The table above expects false for this same text, so the existing object must notice the new
  // entry without being rebuilt.
  Options().TopLevelDomains.push_back("doc");
  EXPECT_TRUE(addresses.IsInternetAddress("report.doc")) << "the options' list is read at each test";
}

// Case does not matter and no slashes are needed, but the colon must directly follow the known
// name. For the dot, one digit behind it is enough, while a letter followed by a digit is not.
TEST_F(TTextServicesTest, SchemesAreKnownOnlyWithTheirColon) {
  EXPECT_TRUE(HasSchemeOrWWW("HTTPS://x"));
  EXPECT_TRUE(HasSchemeOrWWW("prospero:x"));
  EXPECT_FALSE(HasSchemeOrWWW("https//x"));
  EXPECT_FALSE(HasSchemeOrWWW("gopherx:"));
  EXPECT_TRUE(HasDomainLikeDot("a.b1") == false && HasDomainLikeDot("a.1"));
}

TEST(TWideCharTypesTest, LettersAndDigitsOfAllScriptsAndUpperCaseUnitForUnit) {
  const TWideCharTypes types;
  for (const char16_t ch : {u'a', u'Z', u'7', u'\u00E9', u'\u0436', u'\u03A9', u'\u4E00'})
    EXPECT_TRUE(types.IsAlphaNumeric(ch)) << int(ch);
  for (const char16_t ch : {u' ', u'.', u'\u2014', u'\u00D7', char16_t(0xD800)})
    EXPECT_FALSE(types.IsAlphaNumeric(ch)) << int(ch);
  const std::u16string text = u"abc \u00E9\u0436\u03B1 \u00DF\U0001F600";
  const std::u16string upper = types.UpperCase(text);
  // A full case mapping would turn sharp s into SS and lengthen the text; here all eleven units
  // must keep their places.
  ASSERT_EQ(upper.size(), text.size());
  EXPECT_EQ(upper, u"ABC \u00C9\u0416\u0391 \u00DF\U0001F600") << "sharp s and surrogates stay";
}

// The primary language is the low ten bits of the id: 1033 and 2057 both give 9, but 1031 gives 7.
TEST(TCapitalExceptionsTest, ListsAreByPrimaryLanguageAndIgnoreCase) {
  TCapitalExceptions exceptions;
  EXPECT_FALSE(exceptions.IsCapitalException(1033, "Mr.")) << "no list yet";
  // The literal is split because d is a hex digit and would otherwise be read as part of the
  // escape.
  exceptions.SetList(1033, {"Mr.", "etc.", "\xC9" "d."});
  EXPECT_TRUE(exceptions.IsCapitalException(1033, "mr."));
  EXPECT_TRUE(exceptions.IsCapitalException(2057, "ETC.")) << "British English shares the list";
  EXPECT_TRUE(exceptions.IsCapitalException(1033, "\xE9" "d."));
  EXPECT_FALSE(exceptions.IsCapitalException(1033, "Mrs."));
  EXPECT_FALSE(exceptions.IsCapitalException(1031, "Mr."));
}

TEST_F(TTextServicesTest, InstallingMakesTheWordQueriesAnswer) {
  InstallTextServices(0x0C0A);
  EXPECT_TRUE(InClass(WordSeparators(), 191)) << "a Spanish user's tables";
  EXPECT_TRUE(WideCharTypes().IsAlphaNumeric(u'\u0436'));
  InstallTextServices(1033);
  EXPECT_FALSE(InClass(WordSeparators(), 191));
  // The installed services are shared state that would carry over into later tests. The character
  // tables need no reset, as the second install left them at 1033.
  SetWideCharTypes(nullptr);
  SetInternetAddresses(nullptr);
  SetCapitalExceptions(nullptr);
}

}  // namespace
}  // namespace tessarin::test
