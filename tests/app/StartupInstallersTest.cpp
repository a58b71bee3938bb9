// The program, started as a user starts it, holds a real implementation in every place where a
// service, a host or a hook is installed: none is left empty for a part that exists, and none
// is a stand-in that only tests make. A second test keeps the table complete: an installer
// declared in the sources must either be in it or be named as a seam for tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/ProgramMain.h"
#include "app/ProgramParts.h"
#include "controls/FormBases.h"
#include "controls/HyperlinkLaunching.h"
#include "controls/LangItems.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/FieldUpdate.h"
#include "document/editing/Fields.h"
#include "document/editing/ParagraphTools.h"
#include "document/editing/Paste.h"
#include "document/editing/SpellHooks.h"
#include "document/editing/TableQueries.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/DocWriters.h"
#include "document/io/PostLoadFixups.h"
#include "document/io/TDocLoader.h"
#include "document/io/TDocSaver.h"
#include "document/layout/BoxPaint.h"
#include "document/layout/Caret.h"
#include "document/layout/CharClasses.h"
#include "document/layout/DocViewWindow.h"
#include "document/layout/HeaderFooterFields.h"
#include "document/layout/IHyphenator.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/LinePaint.h"
#include "document/layout/TBox.h"
#include "document/layout/WindowPaint.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/DefaultTableFormats.h"
#include "document/model/DocServices.h"
#include "document/model/HeaderFooterMode.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/ModelHelpers.h"
#include "document/model/ModelHooks.h"
#include "document/model/ParTextWatch.h"
#include "document/model/ParWordLists.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDocObjFormatParams.h"
#include "document/model/TDocSelection.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/THighlighting.h"
#include "foundation/FontFamilies.h"
#include "foundation/FormatDescription.h"
#include "foundation/OptionsServices.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "foundation/Resources.h"
#include "foundation/StoredPath.h"
#include "foundation/StringUtils.h"
#include "foundation/TColorManager.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"
#include "foundation/TStyle.h"
#include "language/TSpellcheckManager.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/thesaurus/Thesaurus.h"
#include "platform/ICodePageConverter.h"
#include "platform/IKeyboardLayouts.h"
#include "platform/ILocaleInfo.h"
#include "platform/ISoundEvents.h"
#include "support/TestPaths.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"
#include "tools/sound/TSoundManager.h"
#include "tools/cliplib/ClipLibrary.h"
#include "ui/cliplib/ClipCommands.h"
#include "ui/commands/CommandEnabling.h"
#include "ui/commands/FontCommands.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/MouseToolCommands.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/commands/ParagraphCommands.h"
#include "ui/commands/HotKeyRouting.h"
#include "ui/commands/TCommandManager.h"
#include "ui/commands/ViewCommands.h"
#include "ui/commands/WindowCommands.h"
#include "ui/controlboard/ListsPage.h"
#include "ui/dialogs/address/AddressDialogs.h"
#include "ui/dialogs/backup/BackupFilesForm.h"
#include "ui/dialogs/common/DocFmtAssocForm.h"
#include "ui/dialogs/customize/HotKeysDialogs.h"
#include "ui/dialogs/fields/FieldDialog.h"
#include "ui/dialogs/fields/FootnoteDialog.h"
#include "ui/dialogs/fields/IndexDialog.h"
#include "ui/dialogs/fields/TocDialog.h"
#include "ui/dialogs/format/FontFormatForm.h"
#include "ui/dialogs/format/PageFormatForm.h"
#include "ui/dialogs/format/PageNumDialog.h"
#include "ui/dialogs/format/ParFormatForm.h"
#include "ui/dialogs/lists/BulletChoosers.h"
#include "ui/dialogs/lists/ListForm.h"
#include "ui/dialogs/styles/EditStyleForm.h"
#include "ui/dialogs/styles/StylePanel.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"
#include "ui/dialogs/styles/StyleSources.h"
#include "ui/dialogs/table/TableDialogs.h"
#include "ui/docwindow/DocKeyboard.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/DocSpellMenu.h"
#include "ui/docwindow/DocTyping.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/docwindow/ZavuzAvevPopup.h"
#include "ui/filecommands/EditCommands.h"
#include "ui/filecommands/FileCommands.h"
#include "ui/filecommands/FileEditInstall.h"
#include "ui/filedialogs/FileDialogHooks.h"
#include "ui/mainwindow/IdleJobs.h"
#include "ui/mainwindow/IdleJobsInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/statusbar/StatusBarInstall.h"
#include "ui/statusbar/TStatusBar.h"
#include "ui/statusbar/WritingTarget.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/CommandBarServices.h"

namespace tessarin::test {
namespace {

// What is installed at one place: nothing, or an object or function of the named type.
struct TProbe {
  // The two fields go together: Type is filled only when Installed is true. A default TProbe,
  // which the helpers below return as {}, therefore means an empty place.
  bool Installed = false;
  // The demangled type, such as a class with its namespaces or a lambda with the function that
  // holds it, or ? when the type could not be asked for. StandInReason reads it as text, so its
  // form is the demangler's.
  std::string Type;
};

// Turns the name from std::type_info into readable C++. Under the Itanium C++ ABI such names are
// mangled, and StandInReason searches for parts such as :: and {lambda that exist only in the
// readable form. A name that cannot be demangled comes back as it was given, so the caller still
// has some text to show.
std::string Demangle(const char* name) {
  int status = 0;
  // With a null buffer __cxa_demangle allocates its result with malloc, so the unique_ptr has to
  // release it with std::free and not with delete. On failure the pointer is null and the deleter
  // is not called.
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  // A status of 0 means success. The text is copied into a std::string here, before plain frees
  // its buffer at the end of the function.
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// Takes the pointer that a getter or a record field holds and tells whether something is there and
// of what type. A std::function is no pointer, so it goes to the overload after this one, and the
// table can write Probe(x) for both kinds of place.
template <class T>
TProbe Probe(T* installed) {
  // This has to come before typeid: applied to a dereferenced null pointer of a class with virtual
  // functions, typeid throws std::bad_typeid.
  if (installed == nullptr) return {};
  // sizeof(T) is valid only for a complete object type, so this asks at compile time whether T can
  // be looked into. A class that the included headers only forward-declare, or a function type,
  // takes the other branch; the typeid line is then discarded and does not have to compile for it.
  if constexpr (requires { sizeof(T); }) {
    // For a class with virtual functions typeid looks at the object itself, so a pointer declared
    // as an interface yields the class that implements it. That is what makes a test's class
    // behind an interface recognisable. For a class without virtual functions the answer is just
    // the declared type.
    return {true, Demangle(typeid(*installed).name())};
  } else {
    // Only the fact that something is installed is known here. StandInReason finds neither a
    // test's marker nor a class name in the text ?, so such a row passes as soon as its pointer is
    // set.
    return {true, "?"};
  }
}
// Asks the same of a hook held in a std::function. R and A are deduced from its signature, so one
// template serves hooks of different shapes, and the hook is looked at without being called.
template <class R, class... A>
TProbe Probe(const std::function<R(A...)>& installed) {
  // An empty std::function converts to false. Its target_type is that of void, so without this
  // line an empty hook would be reported as installed with the type void.
  if (!installed) return {};
  // target_type gives the type of the callable that was put in, not that of the std::function
  // around it. A lambda shows as its enclosing function followed by {lambda, which is how
  // StandInReason can tell that it was written inside a test. A plain function shows only as a
  // pointer type, without its name.
  return {true, Demangle(installed.target_type().name())};
}
// A getter that answers a reference, and throws when nothing is installed.
template <class G>
TProbe Ref(G get) {
  // An exception stands for an empty place, so it has to end here. Let through, it would leave
  // LookAtInstallers, and the whole table would be lost because of one missing service.
  try {
    // The address is taken only to reach the pointer overload of Probe. A reference has no null
    // state, so whether get throws is the sole test of being installed. The callers' lambdas
    // return const auto&, because plain auto would try to copy the service.
    return Probe(&get());
  } catch (const std::exception&) {
    return {};
  }
}
// A field of a hook record that lives as long as its owner: nothing while there is none.
template <class O, class F>
TProbe In(O* owner, F field) {
  // A row whose owner is missing is still made, as an empty one. It then fails under its own name
  // in the first test, and the second test still finds it in the table.
  return owner ? field(*owner) : TProbe{};
}

// Reads a whole file as bytes. A file that cannot be opened gives an empty text and no error, so a
// scan of it finds nothing. Line ends are left as they are; FieldsOfRecord compares a whole line
// with the text it expects, so it counts on headers with plain newline ends.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // Streaming the buffer copies everything in one step, with no splitting at spaces or lines as
  // the string operators would do.
  text << in.rdbuf();
  return text.str();
}

// Lists the regular files at every depth below a folder whose extension is in the set. Extensions
// are compared with their leading dot, as path::extension returns them, so a set holds ".h" and
// not "h". A folder that does not exist makes the iterator throw
// std::filesystem::filesystem_error.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder, const std::set<std::string>& extensions) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && extensions.count(entry.path().extension().string())) files.push_back(entry.path());
  // Directory iteration has no fixed order. Sorting makes the list the same on each run, which
  // matters in DeclaredInstallers: of two headers that define a record of the same name, the first
  // one is kept.
  std::sort(files.begin(), files.end());
  return files;
}

// The classes and structs a folder of sources defines, by their unqualified names.
std::set<std::string> ClassesDefinedUnder(const std::filesystem::path& folder) {
  // Tells whether a character can be part of an identifier. The cast is needed because
  // std::isalnum has undefined behaviour for negative values other than EOF, and a byte of UTF-8
  // text above 0x7F is negative where char is signed.
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::set<std::string> names;
  // What follows is a text search and not a parse: it reads comments and string literals as well,
  // and it also takes an enum class with a stated underlying type. An extra name has an effect
  // only when an installed type has the same unqualified name, since StandInReason is the only
  // user of the result.
  for (const auto& file : FilesUnder(folder, {".h", ".cpp"})) {
    const std::string text = ReadText(file);
    // The trailing space belongs to the keyword, so that a longer word that begins with it, such
    // as classes or structure, is not found. The length with the space is also the distance from
    // the keyword to the name.
    for (const std::string keyword : {"class ", "struct "}) {
      // Each search starts one character behind the last hit. The step stands in the loop's head,
      // so the continue below takes it too and cannot loop on the same place.
      for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        // Rejects a keyword that is only the tail of a longer word, as in subclass. At position 0
        // there is no character before it, hence the first half of the condition.
        if (at > 0 && word(text[at - 1])) continue;
        // From here end walks over the identifier. In "class TFixedLocaleInfo final : public
        // ILocaleInfo {", with the keyword at 0, it starts at 6 and stops at 22, just behind the
        // name.
        size_t end = at + keyword.size();
        while (end < text.size() && word(text[end])) ++end;
        // The name is cut out now, before end moves on to look at what follows it. In the example
        // that is 22 - 0 - 6 = 16 characters, TFixedLocaleInfo.
        const std::string name = text.substr(at + keyword.size(), end - at - keyword.size());
        // A final between the name and the base list is stepped over, which takes end from 22 to
        // 28 in the example; skipping the space after it leads to 29, the colon. At the very end
        // of the text compare is still allowed and simply does not match.
        if (text.compare(end, 6, " final") == 0) end += 6;
        while (end < text.size() && text[end] == ' ') ++end;
        // Only a colon or an opening brace makes it a definition. A forward declaration goes on
        // with a semicolon, a template parameter such as class T with a comma or an angle bracket,
        // and an unnamed struct has no name, so these are not kept. Only spaces were skipped, so
        // the colon or brace has to stand on the same line as the name.
        if (!name.empty() && end < text.size() && (text[end] == ':' || text[end] == '{')) names.insert(name);
      }
    }
  }
  return names;
}

// A stand-in lives in tests/, a real implementation in src/: a class defined only under tests/,
// or a function made inside a test, is a stand-in.
std::string StandInReason(const std::string& type) {
  // Both sets are built at the first call and then kept, since each one reads a whole source tree
  // and the function is called for row after row. The sources therefore have to be at SourceDir
  // when the test runs, not only when it is built.
  static const std::set<std::string> inTests = ClassesDefinedUnder(SourceDir() / "tests");
  static const std::set<std::string> inSources = ClassesDefinedUnder(SourceDir() / "src");
  // Types in the tests' own namespace are known at once. The second marker catches a lambda
  // written in a test: GoogleTest turns TEST(A, B) into a class A_B_Test with a method TestBody,
  // so the lambda reads as A_B_Test::TestBody()::{lambda()#1}. This has to be asked before the
  // line about lambdas below, which would let it pass.
  if (type.find("tessarin::test::") != std::string::npos || type.find("_Test::TestBody") != std::string::npos)
    return "made by a test";
  // A lambda has no class name to look up, and those made in a test's body are already dealt with,
  // so the rest count as real. The text of a lambda can hold :: and < from the parameters of the
  // function around it, which the cutting below would take for parts of the type's own name.
  if (type.find("{lambda") != std::string::npos) return {};
  // Template arguments go first, because they can contain :: of their own. "a::THolder<a::IPart>"
  // becomes "a::THolder"; cutting at the last :: first would leave "IPart>". Without a < find
  // gives npos and substr keeps the whole text.
  std::string name = type.substr(0, type.find('<'));
  // Leaves the unqualified name, the form in which ClassesDefinedUnder stores names:
  // "tessarin::(anonymous namespace)::TFixedLocaleInfo" becomes "TFixedLocaleInfo". The namespaces
  // are lost here, so two classes of one name in different namespaces cannot be told apart.
  if (const size_t colons = name.rfind("::"); colons != std::string::npos) name = name.substr(colons + 2);
  // A name defined in both trees counts as real, since the name alone does not tell which of the
  // two is meant. A class found in neither tree, for example one of Qt or of the standard library,
  // counts as real too.
  if (inTests.count(name) && !inSources.count(name)) return "a class of the tests";
  return {};
}

// One row of the table. LookAtInstallers makes it while the program runs, and the tests read it
// after the program has ended, so it holds text and a flag but no pointer into the program.
struct TInstaller {
  // The key that ties the row to the lists further down. It has three forms: an installer, such as
  // SetLocaleInfo; an installer with a second place after a single colon, such as
  // InstallCommandBarServices:host; and a field of a hook record, such as TDocServices::Windows.
  // The second test tells them apart by their colons.
  std::string Name;
  TProbe Found;
};

// The program's own parts, whose message loop looks at what the start-up installed instead of
// waiting for the user; the program then shuts down as it does when its window closes.
class TLookingParts final : public TProgramParts {
public:
  // What to do in place of waiting for events. It has to be set before ProgramMain is called,
  // because calling an empty std::function throws std::bad_function_call.
  std::function<std::vector<TInstaller>(TProgramParts&)> Look;
  // Stays empty when the start-up ends before it reaches the message loop. Both tests check for
  // that, as an empty table would otherwise be mistaken for a result.
  std::vector<TInstaller> Seen;
  // The rows are kept in the object because RunMessageLoop returns nothing and ProgramMain returns
  // only the exit code. The call hands over *this, so that Look can reach the main window and the
  // background through the same parts the program uses.
  void RunMessageLoop() override { Seen = Look(*this); }
};

// Every place of installation, with what the running program holds there.
std::vector<TInstaller> LookAtInstallers(TProgramParts& parts) {
  // Null when there is no background. The job hooks are then null as well, and In turns each
  // TMainWindowJobHooks row into an empty one.
  TMainWindowBackground* background = parts.Background();
  TMainWindowJobHooks* jobHooks = background ? &background->Jobs().Hooks() : nullptr;
  // The cast gives null both for no band and for a band of another class, and the main window is
  // asked for first because there may be none. In each of these cases the TBandHooks rows come out
  // empty instead of the look crashing.
  auto* band = parts.MainWindow() ? dynamic_cast<TCommandBarBand*>(parts.MainWindow()->CommandBand()) : nullptr;
  const TBandHooks* bandHooks = band ? &band->Hooks() : nullptr;
  // From here to clipHooks the pattern is the same: the getter is asked once to see that the owner
  // exists and once for the address of its record. The address is taken and not a copy, so the
  // probes look at the very hooks the program uses.
  TStatusBarHooks* statusHooks = InstalledStatusBar() ? &InstalledStatusBar()->Hooks() : nullptr;
  TEditCommandHooks* editHooks = InstalledEditCommands() ? &InstalledEditCommands()->Hooks() : nullptr;
  TFileCommandHooks* fileHooks = InstalledFileCommands() ? &InstalledFileCommands()->Hooks() : nullptr;
  TViewCommandHooks* viewHooks = InstalledViewCommands() ? &InstalledViewCommands()->Hooks() : nullptr;
  TWindowCommandHooks* windowHooks = InstalledWindowCommands() ? &InstalledWindowCommands()->Hooks() : nullptr;
  THelpCommandHooks* helpHooks = InstalledHelpCommands() ? &InstalledHelpCommands()->Hooks() : nullptr;
  TParagraphCommandHooks* paragraphHooks = InstalledParagraphCommands() ? &InstalledParagraphCommands()->Hooks() : nullptr;
  TObjectCommandHooks* objectHooks = InstalledObjectCommands() ? &InstalledObjectCommands()->Hooks() : nullptr;
  TFontCommandHooks* fontHooks = InstalledFontCommands() ? &InstalledFontCommands()->Hooks() : nullptr;
  TClipCommandHooks* clipHooks = InstalledClipCommands() ? &InstalledClipCommands()->Hooks() : nullptr;
  const auto& postLoad = DocLoadServices().PostLoad;
  // Null when no fix-ups are installed or when they are of another class. The row
  // InstallPostLoadFixups:pictures then counts as empty, while the row InstallPostLoadFixups still
  // reports what is there.
  auto* fixups = dynamic_cast<TPostLoadFixups*>(postLoad);
  // The rows are written by hand; the second test compares them with the headers and names those
  // left out. A new setter needs a row with its exact name, and a new hook field needs one named
  // Record::Field. Probe serves pointers and std::functions, Ref a getter that throws for an empty
  // place, and In a field whose record may be missing. The lists below look rows up by the same
  // text, so a renamed row has to be renamed there too.
  return {
      // The services and hosts installed with a setter of their own.
      {"InstallCommandBarServices", Probe(BarImages())},
      {"InstallCommandBarServices:host", Probe(CommandBarHost())},
      {"InstallDocDispatcher", Probe(DocServices().Management)},
      {"InstallCommandEnabling", Probe(CommandManager().Services().Enabling)},
      {"InstallMouseToolCommands", Probe(InstalledMouseToolCommands())},
      {"InstallPostLoadFixups", Probe(postLoad)},
      {"InstallPostLoadFixups:pictures", fixups ? Probe(fixups->Pictures()) : TProbe{}},  // linked pictures (h2)
      {"SetSpellMenuServices", Probe(SpellMenuServices())},
      {"SetTypedTextWatcher", Probe(InstalledTypedTextWatcher())},
      {"SetMenuItemImages", Probe(MenuItemImages())},
      {"SetMenuServices", Probe(MenuServices())},
      {"SetCodePageConverter", Ref([]() -> const auto& { return CodePageConverter(); })},
      {"SetSoundEvents", Ref([]() -> const auto& { return SoundEvents(); })},
      {"SetKeyboardLayouts", Ref([]() -> const auto& { return KeyboardLayouts(); })},
      {"SetLocaleInfo", Ref([]() -> const auto& { return LocaleInfo(); })},
      {"SetParTextWatcher", Probe(ParTextWatcher())},
      {"SetTypingModes", Probe(TypingModes())},
      {"SetProgramSystemHotKeyHandler", Probe(ProgramSystemHotKeyHandlerInstalled())},
      {"SetLineLayout", Ref([]() -> const auto& { return LineLayout(); })},
      {"SetParServices", Ref([]() -> const auto& { return ParServices(); })},
      {"SetHighlightServices", Probe(HighlightServices())},
      {"SetDefaultTableReader", Probe(InstalledDefaultTableReader())},
      {"SetHeaderFooterHost", Probe(HeaderFooterHost())},
      {"SetFormatChangeServices", Probe(FormatChangeServices())},
      {"SetWordListLanguage", Probe(InstalledWordListLanguage())},
      {"SetPictureDecoder", Probe(InstalledPictureDecoder())},
      {"SetEditingServices", Probe(EditingServices())},
      {"SetLayoutUpdate", Probe(LayoutUpdate())},
      {"SetTablePlacement", Ref([]() -> const auto& { return TablePlacement(); })},
      {"SetTableEditSteps", Ref([]() -> const auto& { return TableEditSteps(); })},
      {"SetUserActivity", Probe(InstalledUserActivity())},
      {"SetLinkTargets", Probe(LinkTargets())},
      {"SetFieldUpdates", Probe(FieldUpdates())},
      {"SetEditEnvironment", Probe(EditEnvironment())},
      {"SetInputLanguages", Probe(InputLanguages())},
      {"SetSpellcheckerLanguages", Probe(SpellcheckerLanguagesSource())},
      {"SetPasteBody", Probe(PasteBody())},
      {"SetEditPlaces", Probe(EditPlaces())},
      {"SetSpellcheckHooks", Probe(SpellcheckHooks())},
      {"SetPasteHost", Probe(PasteHost())},
      {"SetHtmlFragmentReader", Probe(HtmlFragmentReader())},
      {"SetSortCollator", Probe(InstalledSortCollator())},
      {"SetLinePaintHost", Ref([]() -> const auto& { return LinePaintHost(); })},
      {"SetLineSpelling", Ref([]() -> const auto& { return LineSpelling(); })},
      {"SetWideCharTypes", Ref([]() -> const auto& { return WideCharTypes(); })},
      {"SetHeaderFooterFields", Probe(HeaderFooterFields())},
      {"SetCaretFollowers", Probe(CaretFollowers())},
      {"SetBoxPaintHost", Ref([]() -> const auto& { return BoxPaintHost(); })},
      {"SetWindowPaintHost", Ref([]() -> const auto& { return WindowPaintHost(); })},
      {"SetInternetAddresses", Probe(InstalledInternetAddresses())},
      {"SetCapitalExceptions", Probe(InstalledWordCapitalExceptions())},
      {"SetHyphenator", Probe(InstalledHyphenator())},
      {"SetTableLayout", Probe(TableLayout())},
      {"SetMessageBoxes", Probe(MessageBoxes())},
      {"SetHyperlinkDocuments", Probe(InstalledHyperlinkDocuments())},
      {"SetSpellcheckerQuery", Probe(InstalledSpellcheckerQuery())},
      {"SetHelpTopics", Probe(HelpTopics())},
      {"SetEditCommands", Probe(InstalledFormEditCommands())},
      {"SetClipPanel", Probe(ClipPanel())},
      {"SetFontFamilies", Ref([]() -> const auto& { return FontFamilies(); })},
      {"SetStringLocale", Probe(InstalledStringLocale())},
      {"SetStringAutocorrectFlags", Probe(InstalledStringAutocorrectFlags())},
      {"SetSystemColors", Probe(InstalledSysColors())},
      {"SetSystemFolders", Ref([]() -> const auto& { return SystemFolders(); })},
      {"SetStoredPathOptions", Probe(InstalledStoredPathOptions())},
      {"SetSettingsDamageReport", Probe(InstalledSettingsDamageReport())},
      {"SetHotKeyTexts", Probe(InstalledStyleHotKeyTexts())},
      {"SetAutoListInfo", Ref([]() -> const auto& { return AutoListInfo(); })},
      {"SetSpellcheckAutocorrect", Probe(InstalledSpellcheckAutocorrect())},
      {"SetThesaurus", Probe(Thesaurus())},
      {"SetAutoCorrectServices", Probe(AutoCorrectServices())},
      {"SetShapePropertyParser", Probe(InstalledShapePropertyParser())},
      {"SetAltKeyState", Probe(InstalledAltKeyState())},
      {"SetPagePainter", Ref([]() -> const auto& { return PagePainter(); })},
      {"SetHtmlWriter", Probe(HtmlWriter())},
      {"SetClipboardManager", Probe(ClipboardManager())},
      {"SetSoundManager", Probe(SoundManager())},
      // The hook records of the program-wide objects and of the command blocks, field by field.
      // TListsPageServices (ui/controlboard/ListsPage.h)
      {"TListsPageServices::ActiveDoc", In(&ListsPageServices(), [](auto& o) { return Probe(o.ActiveDoc); })},
      {"TListsPageServices::HoverPreviews", In(&ListsPageServices(), [](auto& o) { return Probe(o.HoverPreviews); })},
      {"TListsPageServices::ListDialog", In(&ListsPageServices(), [](auto& o) { return Probe(o.ListDialog); })},
      {"TListsPageServices::CanFormatListDirectly", In(&ListsPageServices(), [](auto& o) { return Probe(o.CanFormatListDirectly); })},
      {"TListsPageServices::Inform", In(&ListsPageServices(), [](auto& o) { return Probe(o.Inform); })},
      {"TListsPageServices::FocusDocument", In(&ListsPageServices(), [](auto& o) { return Probe(o.FocusDocument); })},
      {"TListsPageServices::RequestRefresh", In(&ListsPageServices(), [](auto& o) { return Probe(o.RequestRefresh); })},
      {"TListsPageServices::ApplicationActive", In(&ListsPageServices(), [](auto& o) { return Probe(o.ApplicationActive); })},
      // TStylesPageServices (ui/dialogs/styles/StylePanel.h)
      {"TStylesPageServices::FocusDocument", In(&StylesPageServices(), [](auto& o) { return Probe(o.FocusDocument); })},
      // TZavuzAvevPopupEnvironment (ui/docwindow/ZavuzAvevPopup.h)
      {"TZavuzAvevPopupEnvironment::Manager", In(&ZavuzAvevPopupEnvironment(), [](auto& o) { return Probe(o.Manager); })},
      {"TZavuzAvevPopupEnvironment::Overwrite", In(&ZavuzAvevPopupEnvironment(), [](auto& o) { return Probe(o.Overwrite); })},
      // TDocKeyEnvironment (ui/docwindow/DocKeyboard.h)
      {"TDocKeyEnvironment::Busy", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.Busy); })},
      {"TDocKeyEnvironment::ForgetFindPosition", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.ForgetFindPosition); })},
      {"TDocKeyEnvironment::RunIfEnabled", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.RunIfEnabled); })},
      {"TDocKeyEnvironment::TabChangesListLevels", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.TabChangesListLevels); })},
      {"TDocKeyEnvironment::EditStyleListFormat", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.EditStyleListFormat); })},
      {"TDocKeyEnvironment::FastNavigation", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.FastNavigation); })},
      {"TDocKeyEnvironment::OpenFastNavigation", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.OpenFastNavigation); })},
      {"TDocKeyEnvironment::PrintPreview", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.PrintPreview); })},
      {"TDocKeyEnvironment::KeystrokeSounds", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.KeystrokeSounds); })},
      {"TDocKeyEnvironment::HasSound", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.HasSound); })},
      {"TDocKeyEnvironment::PlayKeystroke", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.PlayKeystroke); })},
      {"TDocKeyEnvironment::LastSoundSlow", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.LastSoundSlow); })},
      {"TDocKeyEnvironment::DisableSounds", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.DisableSounds); })},
      {"TDocKeyEnvironment::CtrlChanged", In(&DocKeyEnvironment(), [](auto& o) { return Probe(o.CtrlChanged); })},
      // TDocFormEnvironment (ui/docwindow/TDocForm.h)
      {"TDocFormEnvironment::Customizing", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.Customizing); })},
      {"TDocFormEnvironment::FullScreen", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.FullScreen); })},
      {"TDocFormEnvironment::DriveRemoved", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.DriveRemoved); })},
      {"TDocFormEnvironment::IsClipboardHistory", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.IsClipboardHistory); })},
      {"TDocFormEnvironment::Activate", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.Activate); })},
      {"TDocFormEnvironment::AskSave", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.AskSave); })},
      {"TDocFormEnvironment::Save", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.Save); })},
      {"TDocFormEnvironment::RemoveDocument", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.RemoveDocument); })},
      {"TDocFormEnvironment::RefreshMainWindow", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.RefreshMainWindow); })},
      {"TDocFormEnvironment::ExecuteCommand", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.ExecuteCommand); })},
      {"TDocFormEnvironment::ExecuteWithParam", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.ExecuteWithParam); })},
      {"TDocFormEnvironment::PopupMenu", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.PopupMenu); })},
      {"TDocFormEnvironment::ClearStatusMessage", In(&DocFormEnvironment(), [](auto& o) { return Probe(o.ClearStatusMessage); })},
      // TDocMouseEnvironment (ui/docwindow/DocMouse.h)
      {"TDocMouseEnvironment::MouseMode", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.MouseMode); })},
      {"TDocMouseEnvironment::ForgetFindPosition", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.ForgetFindPosition); })},
      {"TDocMouseEnvironment::HideTypingPopups", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.HideTypingPopups); })},
      {"TDocMouseEnvironment::ExecuteCommand", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.ExecuteCommand); })},
      {"TDocMouseEnvironment::ExecuteWithParam", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.ExecuteWithParam); })},
      {"TDocMouseEnvironment::ZoomAtPoint", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.ZoomAtPoint); })},
      {"TDocMouseEnvironment::ShowContextMenu", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.ShowContextMenu); })},
      {"TDocMouseEnvironment::ShowSpellingMenu", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.ShowSpellingMenu); })},
      {"TDocMouseEnvironment::ShowStatusText", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.ShowStatusText); })},
      {"TDocMouseEnvironment::ForgetCaretColumn", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.ForgetCaretColumn); })},
      {"TDocMouseEnvironment::StartOutsideDrag", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.StartOutsideDrag); })},
      {"TDocMouseEnvironment::PickFormat", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.PickFormat); })},
      {"TDocMouseEnvironment::EditSymbol", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.EditSymbol); })},
      {"TDocMouseEnvironment::CloseBarPopups", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.CloseBarPopups); })},
      {"TDocMouseEnvironment::Drags", In(&DocMouseEnvironment(), [](auto& o) { return Probe(o.Drags); })},
      // TFileDialogHooks (ui/filedialogs/FileDialogHooks.h)
      {"TFileDialogHooks::PushStatusMessage", In(&FileDialogHooks(), [](auto& o) { return Probe(o.PushStatusMessage); })},
      {"TFileDialogHooks::PopStatusMessage", In(&FileDialogHooks(), [](auto& o) { return Probe(o.PopStatusMessage); })},
      {"TFileDialogHooks::EditFolderHistory", In(&FileDialogHooks(), [](auto& o) { return Probe(o.EditFolderHistory); })},
      {"TFileDialogHooks::ViewMode", In(&FileDialogHooks(), [](auto& o) { return Probe(o.ViewMode); })},
      {"TFileDialogHooks::SetViewMode", In(&FileDialogHooks(), [](auto& o) { return Probe(o.SetViewMode); })},
      // TParDialogServices (ui/dialogs/format/ParFormatForm.h)
      {"TParDialogServices::ParFormatCopied", In(&ParDialogServices(), [](auto& o) { return Probe(o.ParFormatCopied); })},
      {"TParDialogServices::CopiedParFormat", In(&ParDialogServices(), [](auto& o) { return Probe(o.CopiedParFormat); })},
      {"TParDialogServices::CopyParFormat", In(&ParDialogServices(), [](auto& o) { return Probe(o.CopyParFormat); })},
      {"TParDialogServices::PaletteRepaintNeeded", In(&ParDialogServices(), [](auto& o) { return Probe(o.PaletteRepaintNeeded); })},
      {"TParDialogServices::ChangeDefaultTemplate", In(&ParDialogServices(), [](auto& o) { return Probe(o.ChangeDefaultTemplate); })},
      {"TParDialogServices::TabsDialog", In(&ParDialogServices(), [](auto& o) { return Probe(o.TabsDialog); })},
      // TIndexDialogServices (ui/dialogs/fields/IndexDialog.h)
      {"TIndexDialogServices::ActiveDoc", In(&IndexDialogServices(), [](auto& o) { return Probe(o.ActiveDoc); })},
      // TPageDialogServices (ui/dialogs/format/PageFormatForm.h)
      {"TPageDialogServices::PrinterMinMargins", In(&PageDialogServices(), [](auto& o) { return Probe(o.PrinterMinMargins); })},
      {"TPageDialogServices::ChangeDefaultTemplate", In(&PageDialogServices(), [](auto& o) { return Probe(o.ChangeDefaultTemplate); })},
      // TPageNumDialogServices (ui/dialogs/format/PageNumDialog.h)
      {"TPageNumDialogServices::CaretPageParams", In(&PageNumDialogServices(), [](auto& o) { return Probe(o.CaretPageParams); })},
      {"TPageNumDialogServices::FormatPageNumbers", In(&PageNumDialogServices(), [](auto& o) { return Probe(o.FormatPageNumbers); })},
      // TFontDialogServices (ui/dialogs/format/FontFormatForm.h)
      {"TFontDialogServices::SelectionText", In(&FontDialogServices(), [](auto& o) { return Probe(o.SelectionText); })},
      {"TFontDialogServices::CharFormatCopied", In(&FontDialogServices(), [](auto& o) { return Probe(o.CharFormatCopied); })},
      {"TFontDialogServices::CopiedCharFormat", In(&FontDialogServices(), [](auto& o) { return Probe(o.CopiedCharFormat); })},
      {"TFontDialogServices::CopyCharFormat", In(&FontDialogServices(), [](auto& o) { return Probe(o.CopyCharFormat); })},
      {"TFontDialogServices::PaletteRepaintNeeded", In(&FontDialogServices(), [](auto& o) { return Probe(o.PaletteRepaintNeeded); })},
      {"TFontDialogServices::ChangeDefaultTemplate", In(&FontDialogServices(), [](auto& o) { return Probe(o.ChangeDefaultTemplate); })},
      {"TFontDialogServices::FontSizes", In(&FontDialogServices(), [](auto& o) { return Probe(o.FontSizes); })},
      {"TFontDialogServices::PaintPreview", In(&FontDialogServices(), [](auto& o) { return Probe(o.PaintPreview); })},
      {"TFontDialogServices::FontNameMessages", In(&FontDialogServices(), [](auto& o) { return Probe(o.FontNameMessages); })},
      // TDocFmtAssocServices (ui/dialogs/common/DocFmtAssocForm.h)
      {"TDocFmtAssocServices::TemplatesFolder", In(&DocFmtAssocServices(), [](auto& o) { return Probe(o.TemplatesFolder); })},
      {"TDocFmtAssocServices::ChooseTemplate", In(&DocFmtAssocServices(), [](auto& o) { return Probe(o.ChooseTemplate); })},
      {"TDocFmtAssocServices::ForgetTemplate", In(&DocFmtAssocServices(), [](auto& o) { return Probe(o.ForgetTemplate); })},
      // TEditStyleServices (ui/dialogs/styles/EditStyleForm.h)
      {"TEditStyleServices::ListDialog", In(&EditStyleServices(), [](auto& o) { return Probe(o.ListDialog); })},
      // TStyleHotKeyServices (ui/dialogs/styles/StyleSheetEditing.h)
      {"TStyleHotKeyServices::IsReserved", In(&StyleHotKeyServices(), [](auto& o) { return Probe(o.IsReserved); })},
      {"TStyleHotKeyServices::ChordText", In(&StyleHotKeyServices(), [](auto& o) { return Probe(o.ChordText); })},
      {"TStyleHotKeyServices::Command", In(&StyleHotKeyServices(), [](auto& o) { return Probe(o.Command); })},
      {"TStyleHotKeyServices::Item", In(&StyleHotKeyServices(), [](auto& o) { return Probe(o.Item); })},
      {"TStyleHotKeyServices::Palette", In(&StyleHotKeyServices(), [](auto& o) { return Probe(o.Palette); })},
      {"TStyleHotKeyServices::Symbol", In(&StyleHotKeyServices(), [](auto& o) { return Probe(o.Symbol); })},
      // TStyleSourceServices (ui/dialogs/styles/StyleSources.h)
      {"TStyleSourceServices::ListTemplatesAndOpenDocs", In(&StyleSourceServices(), [](auto& o) { return Probe(o.ListTemplatesAndOpenDocs); })},
      {"TStyleSourceServices::TemplatesFolder", In(&StyleSourceServices(), [](auto& o) { return Probe(o.TemplatesFolder); })},
      {"TStyleSourceServices::GetTemplateDoc", In(&StyleSourceServices(), [](auto& o) { return Probe(o.GetTemplateDoc); })},
      // TListDialogServices (ui/dialogs/lists/ListForm.h)
      {"TListDialogServices::ChooseSymbol", In(&ListDialogServices(), [](auto& o) { return Probe(o.ChooseSymbol); })},
      {"TListDialogServices::ChoosePicture", In(&ListDialogServices(), [](auto& o) { return Probe(o.ChoosePicture); })},
      {"TListDialogServices::PictureSize", In(&ListDialogServices(), [](auto& o) { return Probe(o.PictureSize); })},
      {"TListDialogServices::FontDialog", In(&ListDialogServices(), [](auto& o) { return Probe(o.FontDialog); })},
      {"TListDialogServices::Confirm", In(&ListDialogServices(), [](auto& o) { return Probe(o.Confirm); })},
      {"TListDialogServices::Inform", In(&ListDialogServices(), [](auto& o) { return Probe(o.Inform); })},
      {"TListDialogServices::Language", In(&ListDialogServices(), [](auto& o) { return Probe(o.Language); })},
      {"TListDialogServices::HasSelection", In(&ListDialogServices(), [](auto& o) { return Probe(o.HasSelection); })},
      // TBulletChooserServices (ui/dialogs/lists/BulletChoosers.h)
      {"TBulletChooserServices::SymbolDialog", In(&BulletChooserServices(), [](auto& o) { return Probe(o.SymbolDialog); })},
      {"TBulletChooserServices::SymbolPicker", In(&BulletChooserServices(), [](auto& o) { return Probe(o.SymbolPicker); })},
      {"TBulletChooserServices::PictureFile", In(&BulletChooserServices(), [](auto& o) { return Probe(o.PictureFile); })},
      {"TBulletChooserServices::PicturesFolder", In(&BulletChooserServices(), [](auto& o) { return Probe(o.PicturesFolder); })},
      // TBackupDialogServices (ui/dialogs/backup/BackupFilesForm.h)
      {"TBackupDialogServices::BackupFolder", In(&BackupDialogServices(), [](auto& o) { return Probe(o.BackupFolder); })},
      {"TBackupDialogServices::SetBackupFolder", In(&BackupDialogServices(), [](auto& o) { return Probe(o.SetBackupFolder); })},
      {"TBackupDialogServices::BrowseFolder", In(&BackupDialogServices(), [](auto& o) { return Probe(o.BrowseFolder); })},
      {"TBackupDialogServices::ViewBackups", In(&BackupDialogServices(), [](auto& o) { return Probe(o.ViewBackups); })},
      {"TBackupDialogServices::ProgramFolder", In(&BackupDialogServices(), [](auto& o) { return Probe(o.ProgramFolder); })},
      {"TBackupDialogServices::Ask", In(&BackupDialogServices(), [](auto& o) { return Probe(o.Ask); })},
      {"TBackupDialogServices::ChangeSysFolder", In(&BackupDialogServices(), [](auto& o) { return Probe(o.ChangeSysFolder); })},
      {"TBackupDialogServices::DeleteBackups", In(&BackupDialogServices(), [](auto& o) { return Probe(o.DeleteBackups); })},
      // TFieldDialogServices (ui/dialogs/fields/FieldDialog.h)
      {"TFieldDialogServices::DateTimes", In(&FieldDialogServices(), [](auto& o) { return Probe(o.DateTimes); })},
      {"TFieldDialogServices::DateLocale", In(&FieldDialogServices(), [](auto& o) { return Probe(o.DateLocale); })},
      // TFootnoteDialogServices (ui/dialogs/fields/FootnoteDialog.h)
      {"TFootnoteDialogServices::PickSymbol", In(&FootnoteDialogServices(), [](auto& o) { return Probe(o.PickSymbol); })},
      // TTocDialogServices (ui/dialogs/fields/TocDialog.h)
      {"TTocDialogServices::ListTemplates", In(&TocDialogServices(), [](auto& o) { return Probe(o.ListTemplates); })},
      {"TTocDialogServices::GetTemplateDoc", In(&TocDialogServices(), [](auto& o) { return Probe(o.GetTemplateDoc); })},
      {"TTocDialogServices::ActiveDoc", In(&TocDialogServices(), [](auto& o) { return Probe(o.ActiveDoc); })},
      // TAddressDialogServices (ui/dialogs/address/AddressDialogs.h)
      {"TAddressDialogServices::OpenFolder", In(&AddressDialogServices(), [](auto& o) { return Probe(o.OpenFolder); })},
      {"TAddressDialogServices::ChooseNewBook", In(&AddressDialogServices(), [](auto& o) { return Probe(o.ChooseNewBook); })},
      {"TAddressDialogServices::ChooseCsvFile", In(&AddressDialogServices(), [](auto& o) { return Probe(o.ChooseCsvFile); })},
      {"TAddressDialogServices::ImportCsv", In(&AddressDialogServices(), [](auto& o) { return Probe(o.ImportCsv); })},
      // TTableDialogServices (ui/dialogs/table/TableDialogs.h)
      {"TTableDialogServices::CloseDocument", In(&TableDialogServices(), [](auto& o) { return Probe(o.CloseDocument); })},
      // THotKeysDialogHooks (ui/dialogs/customize/HotKeysDialogs.h)
      {"THotKeysDialogHooks::BindMenus", In(&HotKeysDialogHooks(), [](auto& o) { return Probe(o.BindMenus); })},
      {"THotKeysDialogHooks::RequestRefresh", In(&HotKeysDialogHooks(), [](auto& o) { return Probe(o.RequestRefresh); })},
      // TDocServices (document/model/DocServices.h)
      {"TDocServices::Windows", In(&DocServices(), [](auto& o) { return Probe(o.Windows); })},
      {"TDocServices::Management", In(&DocServices(), [](auto& o) { return Probe(o.Management); })},
      {"TDocServices::ControlBoard", In(&DocServices(), [](auto& o) { return Probe(o.ControlBoard); })},
      {"TDocServices::Text", In(&DocServices(), [](auto& o) { return Probe(o.Text); })},
      // TFieldUpdateEnvironment (document/editing/FieldUpdate.h)
      {"TFieldUpdateEnvironment::Now", In(&FieldUpdateEnvironment(), [](auto& o) { return Probe(o.Now); })},
      {"TFieldUpdateEnvironment::Locale", In(&FieldUpdateEnvironment(), [](auto& o) { return Probe(o.Locale); })},
      // TLineBreakingServices (document/layout/LineBreakingServices.h)
      {"TLineBreakingServices::Measurer", In(&LineBreakingServices(), [](auto& o) { return Probe(o.Measurer); })},
      {"TLineBreakingServices::Locale", In(&LineBreakingServices(), [](auto& o) { return Probe(o.Locale); })},
      {"TLineBreakingServices::Boxes", In(&LineBreakingServices(), [](auto& o) { return Probe(o.Boxes); })},
      {"TLineBreakingServices::Words", In(&LineBreakingServices(), [](auto& o) { return Probe(o.Words); })},
      {"TLineBreakingServices::Labels", In(&LineBreakingServices(), [](auto& o) { return Probe(o.Labels); })},
      {"TLineBreakingServices::Window", In(&LineBreakingServices(), [](auto& o) { return Probe(o.Window); })},
      // TSyncScrollHooks (document/layout/DocViewWindow.h)
      {"TSyncScrollHooks::Partner", In(&SyncScrollHooks(), [](auto& o) { return Probe(o.Partner); })},
      {"TSyncScrollHooks::Leads", In(&SyncScrollHooks(), [](auto& o) { return Probe(o.Leads); })},
      // TDocSaveServices (document/io/TDocSaver.h)
      {"TDocSaveServices::Files", In(&DocSaveServices(), [](auto& o) { return Probe(o.Files); })},
      {"TDocSaveServices::Host", In(&DocSaveServices(), [](auto& o) { return Probe(o.Host); })},
      // TDocLoadServices (document/io/TDocLoader.h)
      {"TDocLoadServices::Files", In(&DocLoadServices(), [](auto& o) { return Probe(o.Files); })},
      {"TDocLoadServices::Host", In(&DocLoadServices(), [](auto& o) { return Probe(o.Host); })},
      {"TDocLoadServices::PostLoad", In(&DocLoadServices(), [](auto& o) { return Probe(o.PostLoad); })},
      // TVizariVevaServices (tools/clipboard/VizariVeva.h)
      {"TVizariVevaServices::TemplateRtf", In(&VizariVevaServices(), [](auto& o) { return Probe(o.TemplateRtf); })},
      {"TVizariVevaServices::SetLoading", In(&VizariVevaServices(), [](auto& o) { return Probe(o.SetLoading); })},
      {"TVizariVevaServices::ClearStatusMessage", In(&VizariVevaServices(), [](auto& o) { return Probe(o.ClearStatusMessage); })},
      {"TVizariVevaServices::BeginProgress", In(&VizariVevaServices(), [](auto& o) { return Probe(o.BeginProgress); })},
      {"TVizariVevaServices::StepProgress", In(&VizariVevaServices(), [](auto& o) { return Probe(o.StepProgress); })},
      {"TVizariVevaServices::EndProgress", In(&VizariVevaServices(), [](auto& o) { return Probe(o.EndProgress); })},
      // TSettingsParticipants (foundation/OptionsServices.h)
      {"TSettingsParticipants::Messages", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.Messages); })},
      {"TSettingsParticipants::Toolbars", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.Toolbars); })},
      {"TSettingsParticipants::Commands", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.Commands); })},
      {"TSettingsParticipants::HotKeys", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.HotKeys); })},
      {"TSettingsParticipants::MainWindow", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.MainWindow); })},
      {"TSettingsParticipants::Dispatcher", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.Dispatcher); })},
      {"TSettingsParticipants::FindReplace", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.FindReplace); })},
      {"TSettingsParticipants::ClipboardHistory", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.ClipboardHistory); })},
      {"TSettingsParticipants::Fonts", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.Fonts); })},
      {"TSettingsParticipants::ColorManager", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.ColorManager); })},
      {"TSettingsParticipants::LanguageManager", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.LanguageManager); })},
      {"TSettingsParticipants::AutocorrectManager", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.AutocorrectManager); })},
      {"TSettingsParticipants::HyphenationManager", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.HyphenationManager); })},
      {"TSettingsParticipants::SoundSettings", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.SoundSettings); })},
      {"TSettingsParticipants::Spellcheck", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.Spellcheck); })},
      {"TSettingsParticipants::OverusedWordsWindow", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.OverusedWordsWindow); })},
      {"TSettingsParticipants::FormatPalette", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.FormatPalette); })},
      {"TSettingsParticipants::ListGallery", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.ListGallery); })},
      {"TSettingsParticipants::InsertSymbolWindow", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.InsertSymbolWindow); })},
      {"TSettingsParticipants::EbookMeta", In(&OptionsHolder().Participants(), [](auto& o) { return Probe(o.EbookMeta); })},
      // TCommandManagerServices (ui/commands/TCommandManager.h)
      {"TCommandManagerServices::Handlers", In(&CommandManager().Services(), [](auto& o) { return Probe(o.Handlers); })},
      {"TCommandManagerServices::Enabling", In(&CommandManager().Services(), [](auto& o) { return Probe(o.Enabling); })},
      {"TCommandManagerServices::HotKeys", In(&CommandManager().Services(), [](auto& o) { return Probe(o.HotKeys); })},
      {"TCommandManagerServices::Windows", In(&CommandManager().Services(), [](auto& o) { return Probe(o.Windows); })},
      {"TCommandManagerServices::TickCount", In(&CommandManager().Services(), [](auto& o) { return Probe(o.TickCount); })},
      {"TCommandManagerServices::DecimalSeparator", In(&CommandManager().Services(), [](auto& o) { return Probe(o.DecimalSeparator); })},
      {"TCommandManagerServices::ColorName", In(&CommandManager().Services(), [](auto& o) { return Probe(o.ColorName); })},
      // TWritingTargetServices (ui/statusbar/WritingTarget.h)
      {"TWritingTargetServices::Count", In(&InstalledWritingTargetServices(), [](auto& o) { return Probe(o.Count); })},
      {"TWritingTargetServices::RestartStatistics", In(&InstalledWritingTargetServices(), [](auto& o) { return Probe(o.RestartStatistics); })},
      // TMainWindowJobHooks (ui/mainwindow/IdleJobs.h)
      {"TMainWindowJobHooks::TickCount", In(jobHooks, [](auto& o) { return Probe(o.TickCount); })},
      {"TMainWindowJobHooks::LastActivityTick", In(jobHooks, [](auto& o) { return Probe(o.LastActivityTick); })},
      {"TMainWindowJobHooks::StartupInProgress", In(jobHooks, [](auto& o) { return Probe(o.StartupInProgress); })},
      {"TMainWindowJobHooks::LongOperationRunning", In(jobHooks, [](auto& o) { return Probe(o.LongOperationRunning); })},
      {"TMainWindowJobHooks::PrintingInProgress", In(jobHooks, [](auto& o) { return Probe(o.PrintingInProgress); })},
      {"TMainWindowJobHooks::PromptWaiting", In(jobHooks, [](auto& o) { return Probe(o.PromptWaiting); })},
      {"TMainWindowJobHooks::ActiveDoc", In(jobHooks, [](auto& o) { return Probe(o.ActiveDoc); })},
      {"TMainWindowJobHooks::OpenDocs", In(jobHooks, [](auto& o) { return Probe(o.OpenDocs); })},
      {"TMainWindowJobHooks::SideBySideDocs", In(jobHooks, [](auto& o) { return Probe(o.SideBySideDocs); })},
      {"TMainWindowJobHooks::CountPanelsShown", In(jobHooks, [](auto& o) { return Probe(o.CountPanelsShown); })},
      {"TMainWindowJobHooks::TargetPanelShown", In(jobHooks, [](auto& o) { return Probe(o.TargetPanelShown); })},
      {"TMainWindowJobHooks::BlinkTargetPanel", In(jobHooks, [](auto& o) { return Probe(o.BlinkTargetPanel); })},
      {"TMainWindowJobHooks::RequestRefresh", In(jobHooks, [](auto& o) { return Probe(o.RequestRefresh); })},
      {"TMainWindowJobHooks::PlaySoundEvent", In(jobHooks, [](auto& o) { return Probe(o.PlaySoundEvent); })},
      {"TMainWindowJobHooks::ActivateDoc", In(jobHooks, [](auto& o) { return Probe(o.ActivateDoc); })},
      {"TMainWindowJobHooks::RelayoutAllDocs", In(jobHooks, [](auto& o) { return Probe(o.RelayoutAllDocs); })},
      {"TMainWindowJobHooks::SaveSafeCopy", In(jobHooks, [](auto& o) { return Probe(o.SaveSafeCopy); })},
      {"TMainWindowJobHooks::BackUp", In(jobHooks, [](auto& o) { return Probe(o.BackUp); })},
      {"TMainWindowJobHooks::SafeCopyMinutes", In(jobHooks, [](auto& o) { return Probe(o.SafeCopyMinutes); })},
      {"TMainWindowJobHooks::BackupsOn", In(jobHooks, [](auto& o) { return Probe(o.BackupsOn); })},
      {"TMainWindowJobHooks::BackupIntervalMs", In(jobHooks, [](auto& o) { return Probe(o.BackupIntervalMs); })},
      {"TMainWindowJobHooks::EarlyIdleWork", In(jobHooks, [](auto& o) { return Probe(o.EarlyIdleWork); })},
      {"TMainWindowJobHooks::LateIdleWork", In(jobHooks, [](auto& o) { return Probe(o.LateIdleWork); })},
      {"TMainWindowJobHooks::TimerWork", In(jobHooks, [](auto& o) { return Probe(o.TimerWork); })},
      {"TMainWindowJobHooks::ShowInformation", In(jobHooks, [](auto& o) { return Probe(o.ShowInformation); })},
      // TBandHooks (ui/toolbars/CommandBarBand.h)
      {"TBandHooks::ToolbarWidth", In(bandHooks, [](auto& o) { return Probe(o.ToolbarWidth); })},
      {"TBandHooks::FrameMargin", In(bandHooks, [](auto& o) { return Probe(o.FrameMargin); })},
      {"TBandHooks::ToolbarAutoHide", In(bandHooks, [](auto& o) { return Probe(o.ToolbarAutoHide); })},
      {"TBandHooks::ShowBarsForCommand", In(bandHooks, [](auto& o) { return Probe(o.ShowBarsForCommand); })},
      {"TBandHooks::ClearStyleListChanged", In(bandHooks, [](auto& o) { return Probe(o.ClearStyleListChanged); })},
      {"TBandHooks::WorkArea", In(bandHooks, [](auto& o) { return Probe(o.WorkArea); })},
      {"TBandHooks::MouseOperationActive", In(bandHooks, [](auto& o) { return Probe(o.MouseOperationActive); })},
      {"TBandHooks::BannerCounts", In(bandHooks, [](auto& o) { return Probe(o.BannerCounts); })},
      {"TBandHooks::ColorPaletteVisible", In(bandHooks, [](auto& o) { return Probe(o.ColorPaletteVisible); })},
      {"TBandHooks::MenuBarActive", In(bandHooks, [](auto& o) { return Probe(o.MenuBarActive); })},
      {"TBandHooks::PointedOutByWizard", In(bandHooks, [](auto& o) { return Probe(o.PointedOutByWizard); })},
      {"TBandHooks::CommandEnabled", In(bandHooks, [](auto& o) { return Probe(o.CommandEnabled); })},
      {"TBandHooks::ExtHint", In(bandHooks, [](auto& o) { return Probe(o.ExtHint); })},
      {"TBandHooks::SetHintHelpContext", In(bandHooks, [](auto& o) { return Probe(o.SetHintHelpContext); })},
      {"TBandHooks::Now", In(bandHooks, [](auto& o) { return Probe(o.Now); })},
      {"TBandHooks::MousePos", In(bandHooks, [](auto& o) { return Probe(o.MousePos); })},
      {"TBandHooks::ApplicationActive", In(bandHooks, [](auto& o) { return Probe(o.ApplicationActive); })},
      // TStatusBarHooks (ui/statusbar/TStatusBar.h)
      {"TStatusBarHooks::ActiveDoc", In(statusHooks, [](auto& o) { return Probe(o.ActiveDoc); })},
      {"TStatusBarHooks::MainWindowEnabled", In(statusHooks, [](auto& o) { return Probe(o.MainWindowEnabled); })},
      {"TStatusBarHooks::ApplicationActive", In(statusHooks, [](auto& o) { return Probe(o.ApplicationActive); })},
      {"TStatusBarHooks::BrowseListOpen", In(statusHooks, [](auto& o) { return Probe(o.BrowseListOpen); })},
      {"TStatusBarHooks::Starting", In(statusHooks, [](auto& o) { return Probe(o.Starting); })},
      {"TStatusBarHooks::ToolbarCustomizing", In(statusHooks, [](auto& o) { return Probe(o.ToolbarCustomizing); })},
      {"TStatusBarHooks::FullScreen", In(statusHooks, [](auto& o) { return Probe(o.FullScreen); })},
      {"TStatusBarHooks::OverwriteMode", In(statusHooks, [](auto& o) { return Probe(o.OverwriteMode); })},
      {"TStatusBarHooks::AnimationStep", In(statusHooks, [](auto& o) { return Probe(o.AnimationStep); })},
      {"TStatusBarHooks::DocumentData", In(statusHooks, [](auto& o) { return Probe(o.DocumentData); })},
      {"TStatusBarHooks::Pagination", In(statusHooks, [](auto& o) { return Probe(o.Pagination); })},
      {"TStatusBarHooks::ShowBookmarkList", In(statusHooks, [](auto& o) { return Probe(o.ShowBookmarkList); })},
      {"TStatusBarHooks::LanguageHistoryMenu", In(statusHooks, [](auto& o) { return Probe(o.LanguageHistoryMenu); })},
      {"TStatusBarHooks::JumpToNextError", In(statusHooks, [](auto& o) { return Probe(o.JumpToNextError); })},
      {"TStatusBarHooks::WritingTargetDialog", In(statusHooks, [](auto& o) { return Probe(o.WritingTargetDialog); })},
      {"TStatusBarHooks::RequestRefresh", In(statusHooks, [](auto& o) { return Probe(o.RequestRefresh); })},
      // TEditCommandHooks (ui/filecommands/EditCommands.h)
      {"TEditCommandHooks::CommandDoc", In(editHooks, [](auto& o) { return Probe(o.CommandDoc); })},
      {"TEditCommandHooks::ExecuteCommand", In(editHooks, [](auto& o) { return Probe(o.ExecuteCommand); })},
      {"TEditCommandHooks::CommandRuns", In(editHooks, [](auto& o) { return Probe(o.CommandRuns); })},
      {"TEditCommandHooks::PlaySound", In(editHooks, [](auto& o) { return Probe(o.PlaySound); })},
      {"TEditCommandHooks::KeySoundsEnabled", In(editHooks, [](auto& o) { return Probe(o.KeySoundsEnabled); })},
      {"TEditCommandHooks::RefreshUI", In(editHooks, [](auto& o) { return Probe(o.RefreshUI); })},
      {"TEditCommandHooks::SpellcheckAtCaret", In(editHooks, [](auto& o) { return Probe(o.SpellcheckAtCaret); })},
      {"TEditCommandHooks::AddEditingTime", In(editHooks, [](auto& o) { return Probe(o.AddEditingTime); })},
      {"TEditCommandHooks::VizariVevaCollects", In(editHooks, [](auto& o) { return Probe(o.VizariVevaCollects); })},
      {"TEditCommandHooks::ToggleOverwrite", In(editHooks, [](auto& o) { return Probe(o.ToggleOverwrite); })},
      {"TEditCommandHooks::ApplyMouseToolToSelection", In(editHooks, [](auto& o) { return Probe(o.ApplyMouseToolToSelection); })},
      {"TEditCommandHooks::OpenDocs", In(editHooks, [](auto& o) { return Probe(o.OpenDocs); })},
      {"TEditCommandHooks::UpdateVizariVevaTab", In(editHooks, [](auto& o) { return Probe(o.UpdateVizariVevaTab); })},
      {"TEditCommandHooks::FocusDocument", In(editHooks, [](auto& o) { return Probe(o.FocusDocument); })},
      {"TEditCommandHooks::LockedFragmentCommand", In(editHooks, [](auto& o) { return Probe(o.LockedFragmentCommand); })},
      {"TEditCommandHooks::OpenToolbarBox", In(editHooks, [](auto& o) { return Probe(o.OpenToolbarBox); })},
      {"TEditCommandHooks::Clipboard", In(editHooks, [](auto& o) { return Probe(o.Clipboard); })},
      {"TEditCommandHooks::PasteSpecialDialog", In(editHooks, [](auto& o) { return Probe(o.PasteSpecialDialog); })},
      {"TEditCommandHooks::SaveHost", In(editHooks, [](auto& o) { return Probe(o.SaveHost); })},
      {"TEditCommandHooks::PictureSaving", In(editHooks, [](auto& o) { return Probe(o.PictureSaving); })},
      {"TEditCommandHooks::Others", In(editHooks, [](auto& o) { return Probe(o.Others); })},
      // TFileCommandHooks (ui/filecommands/FileCommands.h)
      {"TFileCommandHooks::CommandDoc", In(fileHooks, [](auto& o) { return Probe(o.CommandDoc); })},
      {"TFileCommandHooks::ExecuteCommand", In(fileHooks, [](auto& o) { return Probe(o.ExecuteCommand); })},
      {"TFileCommandHooks::CloseQuery", In(fileHooks, [](auto& o) { return Probe(o.CloseQuery); })},
      {"TFileCommandHooks::CtrlHeld", In(fileHooks, [](auto& o) { return Probe(o.CtrlHeld); })},
      {"TFileCommandHooks::HotKeyDispatching", In(fileHooks, [](auto& o) { return Probe(o.HotKeyDispatching); })},
      {"TFileCommandHooks::PlaySound", In(fileHooks, [](auto& o) { return Probe(o.PlaySound); })},
      {"TFileCommandHooks::RequestRefresh", In(fileHooks, [](auto& o) { return Probe(o.RequestRefresh); })},
      {"TFileCommandHooks::RefreshUI", In(fileHooks, [](auto& o) { return Probe(o.RefreshUI); })},
      {"TFileCommandHooks::UpdateDocCaptions", In(fileHooks, [](auto& o) { return Probe(o.UpdateDocCaptions); })},
      {"TFileCommandHooks::UpdateCaption", In(fileHooks, [](auto& o) { return Probe(o.UpdateCaption); })},
      {"TFileCommandHooks::RecentMenuStale", In(fileHooks, [](auto& o) { return Probe(o.RecentMenuStale); })},
      {"TFileCommandHooks::ForgetPreviewedFile", In(fileHooks, [](auto& o) { return Probe(o.ForgetPreviewedFile); })},
      {"TFileCommandHooks::CloseMainWindow", In(fileHooks, [](auto& o) { return Probe(o.CloseMainWindow); })},
      {"TFileCommandHooks::IsVizariVeva", In(fileHooks, [](auto& o) { return Probe(o.IsVizariVeva); })},
      {"TFileCommandHooks::VizariVevaDoc", In(fileHooks, [](auto& o) { return Probe(o.VizariVevaDoc); })},
      {"TFileCommandHooks::EditDocProperties", In(fileHooks, [](auto& o) { return Probe(o.EditDocProperties); })},
      {"TFileCommandHooks::PageSettingsDialog", In(fileHooks, [](auto& o) { return Probe(o.PageSettingsDialog); })},
      {"TFileCommandHooks::SaveAsWebPage", In(fileHooks, [](auto& o) { return Probe(o.SaveAsWebPage); })},
      {"TFileCommandHooks::SaveAsEbook", In(fileHooks, [](auto& o) { return Probe(o.SaveAsEbook); })},
      {"TFileCommandHooks::ResetWritingTime", In(fileHooks, [](auto& o) { return Probe(o.ResetWritingTime); })},
      {"TFileCommandHooks::BatchConversion", In(fileHooks, [](auto& o) { return Probe(o.BatchConversion); })},
      {"TFileCommandHooks::FactorySettings", In(fileHooks, [](auto& o) { return Probe(o.FactorySettings); })},
      {"TFileCommandHooks::AddToFavorites", In(fileHooks, [](auto& o) { return Probe(o.AddToFavorites); })},
      {"TFileCommandHooks::OrganizeFavorites", In(fileHooks, [](auto& o) { return Probe(o.OrganizeFavorites); })},
      {"TFileCommandHooks::Envelopes", In(fileHooks, [](auto& o) { return Probe(o.Envelopes); })},
      {"TFileCommandHooks::FileAssociations", In(fileHooks, [](auto& o) { return Probe(o.FileAssociations); })},
      {"TFileCommandHooks::SoundSettings", In(fileHooks, [](auto& o) { return Probe(o.SoundSettings); })},
      {"TFileCommandHooks::OptionsDialog", In(fileHooks, [](auto& o) { return Probe(o.OptionsDialog); })},
      {"TFileCommandHooks::BackupFilesDialog", In(fileHooks, [](auto& o) { return Probe(o.BackupFilesDialog); })},
      {"TFileCommandHooks::DocFormatsDialog", In(fileHooks, [](auto& o) { return Probe(o.DocFormatsDialog); })},
      {"TFileCommandHooks::InstallToDrive", In(fileHooks, [](auto& o) { return Probe(o.InstallToDrive); })},
      {"TFileCommandHooks::HotKeysDialog", In(fileHooks, [](auto& o) { return Probe(o.HotKeysDialog); })},
      {"TFileCommandHooks::CustomizeToolbars", In(fileHooks, [](auto& o) { return Probe(o.CustomizeToolbars); })},
      {"TFileCommandHooks::QuickPersonalization", In(fileHooks, [](auto& o) { return Probe(o.QuickPersonalization); })},
      {"TFileCommandHooks::CustomizeStatusBar", In(fileHooks, [](auto& o) { return Probe(o.CustomizeStatusBar); })},
      {"TFileCommandHooks::OpenFolder", In(fileHooks, [](auto& o) { return Probe(o.OpenFolder); })},
      {"TFileCommandHooks::MailHandOff", In(fileHooks, [](auto& o) { return Probe(o.MailHandOff); })},
      {"TFileCommandHooks::Dialogs", In(fileHooks, [](auto& o) { return Probe(o.Dialogs); })},
      {"TFileCommandHooks::Others", In(fileHooks, [](auto& o) { return Probe(o.Others); })},
      {"TFileCommandHooks::Projects", In(fileHooks, [](auto& o) { return Probe(o.Projects); })},
      {"TFileCommandHooks::Printing", In(fileHooks, [](auto& o) { return Probe(o.Printing); })},
      // TViewCommandHooks (ui/commands/ViewCommands.h)
      {"TViewCommandHooks::CommandDoc", In(viewHooks, [](auto& o) { return Probe(o.CommandDoc); })},
      {"TViewCommandHooks::RelayoutAllDocs", In(viewHooks, [](auto& o) { return Probe(o.RelayoutAllDocs); })},
      {"TViewCommandHooks::WindowMaximized", In(viewHooks, [](auto& o) { return Probe(o.WindowMaximized); })},
      {"TViewCommandHooks::Repaint", In(viewHooks, [](auto& o) { return Probe(o.Repaint); })},
      {"TViewCommandHooks::ExecuteWithParam", In(viewHooks, [](auto& o) { return Probe(o.ExecuteWithParam); })},
      {"TViewCommandHooks::RefreshUI", In(viewHooks, [](auto& o) { return Probe(o.RefreshUI); })},
      {"TViewCommandHooks::ToggleFullScreen", In(viewHooks, [](auto& o) { return Probe(o.ToggleFullScreen); })},
      {"TViewCommandHooks::OpenToolbarBox", In(viewHooks, [](auto& o) { return Probe(o.OpenToolbarBox); })},
      {"TViewCommandHooks::ExecuteCommand", In(viewHooks, [](auto& o) { return Probe(o.ExecuteCommand); })},
      {"TViewCommandHooks::RebuildDocBar", In(viewHooks, [](auto& o) { return Probe(o.RebuildDocBar); })},
      {"TViewCommandHooks::ApplyToolbarChanges", In(viewHooks, [](auto& o) { return Probe(o.ApplyToolbarChanges); })},
      {"TViewCommandHooks::InvalidateBand", In(viewHooks, [](auto& o) { return Probe(o.InvalidateBand); })},
      {"TViewCommandHooks::ToggleVizariVeva", In(viewHooks, [](auto& o) { return Probe(o.ToggleVizariVeva); })},
      {"TViewCommandHooks::EditSpotlightSettings", In(viewHooks, [](auto& o) { return Probe(o.EditSpotlightSettings); })},
      {"TViewCommandHooks::OpenDocuments", In(viewHooks, [](auto& o) { return Probe(o.OpenDocuments); })},
      {"TViewCommandHooks::ScreenHeight", In(viewHooks, [](auto& o) { return Probe(o.ScreenHeight); })},
      {"TViewCommandHooks::Others", In(viewHooks, [](auto& o) { return Probe(o.Others); })},
      // TWindowCommandHooks (ui/commands/WindowCommands.h)
      {"TWindowCommandHooks::DocArea", In(windowHooks, [](auto& o) { return Probe(o.DocArea); })},
      {"TWindowCommandHooks::DocWindows", In(windowHooks, [](auto& o) { return Probe(o.DocWindows); })},
      {"TWindowCommandHooks::CommandWindow", In(windowHooks, [](auto& o) { return Probe(o.CommandWindow); })},
      {"TWindowCommandHooks::RefreshUI", In(windowHooks, [](auto& o) { return Probe(o.RefreshUI); })},
      {"TWindowCommandHooks::OpenDocs", In(windowHooks, [](auto& o) { return Probe(o.OpenDocs); })},
      {"TWindowCommandHooks::CommandDoc", In(windowHooks, [](auto& o) { return Probe(o.CommandDoc); })},
      {"TWindowCommandHooks::ActivateDoc", In(windowHooks, [](auto& o) { return Probe(o.ActivateDoc); })},
      {"TWindowCommandHooks::PickDocument", In(windowHooks, [](auto& o) { return Probe(o.PickDocument); })},
      {"TWindowCommandHooks::SideBySidePair", In(windowHooks, [](auto& o) { return Probe(o.SideBySidePair); })},
      {"TWindowCommandHooks::SetSideBySide", In(windowHooks, [](auto& o) { return Probe(o.SetSideBySide); })},
      {"TWindowCommandHooks::SwapSideBySide", In(windowHooks, [](auto& o) { return Probe(o.SwapSideBySide); })},
      {"TWindowCommandHooks::RequestRefresh", In(windowHooks, [](auto& o) { return Probe(o.RequestRefresh); })},
      {"TWindowCommandHooks::Others", In(windowHooks, [](auto& o) { return Probe(o.Others); })},
      // THelpCommandHooks (ui/commands/WindowCommands.h)
      {"THelpCommandHooks::ShowIndex", In(helpHooks, [](auto& o) { return Probe(o.ShowIndex); })},
      {"THelpCommandHooks::ShowTopic", In(helpHooks, [](auto& o) { return Probe(o.ShowTopic); })},
      {"THelpCommandHooks::HasTopic", In(helpHooks, [](auto& o) { return Probe(o.HasTopic); })},
      {"THelpCommandHooks::HelpAvailable", In(helpHooks, [](auto& o) { return Probe(o.HelpAvailable); })},
      {"THelpCommandHooks::About", In(helpHooks, [](auto& o) { return Probe(o.About); })},
      {"THelpCommandHooks::PlaySound", In(helpHooks, [](auto& o) { return Probe(o.PlaySound); })},
      {"THelpCommandHooks::OpenAddress", In(helpHooks, [](auto& o) { return Probe(o.OpenAddress); })},
      {"THelpCommandHooks::Others", In(helpHooks, [](auto& o) { return Probe(o.Others); })},
      // TParagraphCommandHooks (ui/commands/ParagraphCommands.h)
      {"TParagraphCommandHooks::CommandDoc", In(paragraphHooks, [](auto& o) { return Probe(o.CommandDoc); })},
      {"TParagraphCommandHooks::BrushMode", In(paragraphHooks, [](auto& o) { return Probe(o.BrushMode); })},
      {"TParagraphCommandHooks::Brush", In(paragraphHooks, [](auto& o) { return Probe(o.Brush); })},
      {"TParagraphCommandHooks::MarkParFormatCopied", In(paragraphHooks, [](auto& o) { return Probe(o.MarkParFormatCopied); })},
      {"TParagraphCommandHooks::RequestRefresh", In(paragraphHooks, [](auto& o) { return Probe(o.RequestRefresh); })},
      {"TParagraphCommandHooks::DropBrushStyleName", In(paragraphHooks, [](auto& o) { return Probe(o.DropBrushStyleName); })},
      {"TParagraphCommandHooks::PaletteRepaintNeeded", In(paragraphHooks, [](auto& o) { return Probe(o.PaletteRepaintNeeded); })},
      {"TParagraphCommandHooks::PlaySound", In(paragraphHooks, [](auto& o) { return Probe(o.PlaySound); })},
      {"TParagraphCommandHooks::AddEditingTime", In(paragraphHooks, [](auto& o) { return Probe(o.AddEditingTime); })},
      {"TParagraphCommandHooks::ParFormatDialog", In(paragraphHooks, [](auto& o) { return Probe(o.ParFormatDialog); })},
      {"TParagraphCommandHooks::StyleDialog", In(paragraphHooks, [](auto& o) { return Probe(o.StyleDialog); })},
      {"TParagraphCommandHooks::StylesPageCanRun", In(paragraphHooks, [](auto& o) { return Probe(o.StylesPageCanRun); })},
      {"TParagraphCommandHooks::StylesPageRun", In(paragraphHooks, [](auto& o) { return Probe(o.StylesPageRun); })},
      {"TParagraphCommandHooks::ListsPageCanRun", In(paragraphHooks, [](auto& o) { return Probe(o.ListsPageCanRun); })},
      {"TParagraphCommandHooks::ListsPageRun", In(paragraphHooks, [](auto& o) { return Probe(o.ListsPageRun); })},
      {"TParagraphCommandHooks::OpenToolbarBox", In(paragraphHooks, [](auto& o) { return Probe(o.OpenToolbarBox); })},
      {"TParagraphCommandHooks::ExecuteWithParam", In(paragraphHooks, [](auto& o) { return Probe(o.ExecuteWithParam); })},
      {"TParagraphCommandHooks::CanFormatListDirectly", In(paragraphHooks, [](auto& o) { return Probe(o.CanFormatListDirectly); })},
      {"TParagraphCommandHooks::Confirm", In(paragraphHooks, [](auto& o) { return Probe(o.Confirm); })},
      {"TParagraphCommandHooks::EditStyleListFormat", In(paragraphHooks, [](auto& o) { return Probe(o.EditStyleListFormat); })},
      {"TParagraphCommandHooks::ListDialog", In(paragraphHooks, [](auto& o) { return Probe(o.ListDialog); })},
      {"TParagraphCommandHooks::ChooseBullet", In(paragraphHooks, [](auto& o) { return Probe(o.ChooseBullet); })},
      {"TParagraphCommandHooks::GalleryDefault", In(paragraphHooks, [](auto& o) { return Probe(o.GalleryDefault); })},
      {"TParagraphCommandHooks::CopyDocument", In(paragraphHooks, [](auto& o) { return Probe(o.CopyDocument); })},
      {"TParagraphCommandHooks::Others", In(paragraphHooks, [](auto& o) { return Probe(o.Others); })},
      // TObjectCommandHooks (ui/commands/ObjectCommands.h)
      {"TObjectCommandHooks::CommandDoc", In(objectHooks, [](auto& o) { return Probe(o.CommandDoc); })},
      {"TObjectCommandHooks::RequestRefresh", In(objectHooks, [](auto& o) { return Probe(o.RequestRefresh); })},
      {"TObjectCommandHooks::AddEditingTime", In(objectHooks, [](auto& o) { return Probe(o.AddEditingTime); })},
      {"TObjectCommandHooks::PlaySound", In(objectHooks, [](auto& o) { return Probe(o.PlaySound); })},
      {"TObjectCommandHooks::ShowInformation", In(objectHooks, [](auto& o) { return Probe(o.ShowInformation); })},
      {"TObjectCommandHooks::InsertTableDialog", In(objectHooks, [](auto& o) { return Probe(o.InsertTableDialog); })},
      {"TObjectCommandHooks::SplitCellsDialog", In(objectHooks, [](auto& o) { return Probe(o.SplitCellsDialog); })},
      {"TObjectCommandHooks::DeleteCellsDialog", In(objectHooks, [](auto& o) { return Probe(o.DeleteCellsDialog); })},
      {"TObjectCommandHooks::InsertCellsDialog", In(objectHooks, [](auto& o) { return Probe(o.InsertCellsDialog); })},
      {"TObjectCommandHooks::TableToTextDialog", In(objectHooks, [](auto& o) { return Probe(o.TableToTextDialog); })},
      {"TObjectCommandHooks::TablePropertiesDialog", In(objectHooks, [](auto& o) { return Probe(o.TablePropertiesDialog); })},
      {"TObjectCommandHooks::EditDefaultTable", In(objectHooks, [](auto& o) { return Probe(o.EditDefaultTable); })},
      {"TObjectCommandHooks::InsertPageNumbers", In(objectHooks, [](auto& o) { return Probe(o.InsertPageNumbers); })},
      {"TObjectCommandHooks::RelayoutAllDocs", In(objectHooks, [](auto& o) { return Probe(o.RelayoutAllDocs); })},
      {"TObjectCommandHooks::OpenToolbarBox", In(objectHooks, [](auto& o) { return Probe(o.OpenToolbarBox); })},
      {"TObjectCommandHooks::ApplyMouseToolToSelection", In(objectHooks, [](auto& o) { return Probe(o.ApplyMouseToolToSelection); })},
      {"TObjectCommandHooks::ExecuteCommand", In(objectHooks, [](auto& o) { return Probe(o.ExecuteCommand); })},
      {"TObjectCommandHooks::HighlightedSection", In(objectHooks, [](auto& o) { return Probe(o.HighlightedSection); })},
      {"TObjectCommandHooks::PaletteApplying", In(objectHooks, [](auto& o) { return Probe(o.PaletteApplying); })},
      {"TObjectCommandHooks::PictureFormat", In(objectHooks, [](auto& o) { return Probe(o.PictureFormat); })},
      {"TObjectCommandHooks::HorzLineFormat", In(objectHooks, [](auto& o) { return Probe(o.HorzLineFormat); })},
      {"TObjectCommandHooks::PageNumberFormat", In(objectHooks, [](auto& o) { return Probe(o.PageNumberFormat); })},
      {"TObjectCommandHooks::Others", In(objectHooks, [](auto& o) { return Probe(o.Others); })},
      // TFontCommandHooks (ui/commands/FontCommands.h)
      {"TFontCommandHooks::CommandDoc", In(fontHooks, [](auto& o) { return Probe(o.CommandDoc); })},
      {"TFontCommandHooks::BrushMode", In(fontHooks, [](auto& o) { return Probe(o.BrushMode); })},
      {"TFontCommandHooks::Brush", In(fontHooks, [](auto& o) { return Probe(o.Brush); })},
      {"TFontCommandHooks::MarkFontFormatCopied", In(fontHooks, [](auto& o) { return Probe(o.MarkFontFormatCopied); })},
      {"TFontCommandHooks::RequestRefresh", In(fontHooks, [](auto& o) { return Probe(o.RequestRefresh); })},
      {"TFontCommandHooks::RepaintToolbars", In(fontHooks, [](auto& o) { return Probe(o.RepaintToolbars); })},
      {"TFontCommandHooks::DropBrushStyleName", In(fontHooks, [](auto& o) { return Probe(o.DropBrushStyleName); })},
      {"TFontCommandHooks::PaletteRepaintNeeded", In(fontHooks, [](auto& o) { return Probe(o.PaletteRepaintNeeded); })},
      {"TFontCommandHooks::PlaySound", In(fontHooks, [](auto& o) { return Probe(o.PlaySound); })},
      {"TFontCommandHooks::AddEditingTime", In(fontHooks, [](auto& o) { return Probe(o.AddEditingTime); })},
      {"TFontCommandHooks::ExecuteCommand", In(fontHooks, [](auto& o) { return Probe(o.ExecuteCommand); })},
      {"TFontCommandHooks::FontDialog", In(fontHooks, [](auto& o) { return Probe(o.FontDialog); })},
      {"TFontCommandHooks::ChooseLanguage", In(fontHooks, [](auto& o) { return Probe(o.ChooseLanguage); })},
      {"TFontCommandHooks::DefaultLanguageDialog", In(fontHooks, [](auto& o) { return Probe(o.DefaultLanguageDialog); })},
      {"TFontCommandHooks::ScaleFontDialog", In(fontHooks, [](auto& o) { return Probe(o.ScaleFontDialog); })},
      {"TFontCommandHooks::OpenToolbarBox", In(fontHooks, [](auto& o) { return Probe(o.OpenToolbarBox); })},
      {"TFontCommandHooks::ClearLanguageHistory", In(fontHooks, [](auto& o) { return Probe(o.ClearLanguageHistory); })},
      {"TFontCommandHooks::LastHighlightColor", In(fontHooks, [](auto& o) { return Probe(o.LastHighlightColor); })},
      {"TFontCommandHooks::LastFontColor", In(fontHooks, [](auto& o) { return Probe(o.LastFontColor); })},
      {"TFontCommandHooks::Others", In(fontHooks, [](auto& o) { return Probe(o.Others); })},
      // TClipCommandHooks (ui/cliplib/ClipCommands.h)
      {"TClipCommandHooks::CommandDoc", In(clipHooks, [](auto& o) { return Probe(o.CommandDoc); })},
      {"TClipCommandHooks::KeepFormatting", In(clipHooks, [](auto& o) { return Probe(o.KeepFormatting); })},
      {"TClipCommandHooks::FocusDocument", In(clipHooks, [](auto& o) { return Probe(o.FocusDocument); })},
      {"TClipCommandHooks::AskName", In(clipHooks, [](auto& o) { return Probe(o.AskName); })},
      {"TClipCommandHooks::Trash", In(clipHooks, [](auto& o) { return Probe(o.Trash); })},
      {"TClipCommandHooks::RefreshUI", In(clipHooks, [](auto& o) { return Probe(o.RefreshUI); })},
      {"TClipCommandHooks::OpenDocument", In(clipHooks, [](auto& o) { return Probe(o.OpenDocument); })},
      {"TClipCommandHooks::OpenWithDesktop", In(clipHooks, [](auto& o) { return Probe(o.OpenWithDesktop); })},
      {"TClipCommandHooks::Clipboard", In(clipHooks, [](auto& o) { return Probe(o.Clipboard); })},
      {"TClipCommandHooks::ShowClipLibraryPage", In(clipHooks, [](auto& o) { return Probe(o.ShowClipLibraryPage); })},
      {"TClipCommandHooks::ShowOptions", In(clipHooks, [](auto& o) { return Probe(o.ShowOptions); })},
      {"TClipCommandHooks::Others", In(clipHooks, [](auto& o) { return Probe(o.Others); })},
  };
}

// Installers the program does not install yet, each with what is missing. A row here that the
// program does install fails too, so that the list only ever shrinks.
const std::map<std::string, std::string>& NotBuiltYet() {
  // The map is empty now, so a row is either excused by LeftEmptyOnPurpose or has to be installed.
  // The text behind a key is for the reader of the source; the test prints only the row's name.
  static const std::map<std::string, std::string> missing = {};
  return missing;
}

// Installers whose program-wide value is rightly empty once the program has started, each with
// the reason; every other place must hold a real implementation.
const std::map<std::string, std::string>& LeftEmptyOnPurpose() {
  // The first test skips a row named here altogether: it asks neither that the place is empty nor
  // what is in it. A place that gets an implementation therefore has to be taken out of this map
  // before it is checked again. Some keys, such as SetHyperlinkLauncher and SetPastingStandIn,
  // have no row in the table; for them the entry serves the second test alone. The reasons are not
  // printed.
  static const std::map<std::string, std::string> reasons = {
      // Seams for tests: the program uses its built-in answer, which is the real one.
      {"SetHyperlinkLauncher", "tests only: without one, links open with the desktop's launcher"},
      {"SetAltKeyState", "tests only: every ruler and drag reads Alt from its own mouse event"},
      {"SetStoredPathOptions", "tests only: the settings export's own mark keeps program-drive paths whole"},
      // Attached while its window exists, detached when it goes.
      {"TSettingsParticipants::InsertSymbolWindow", "the Insert Symbol window, once it is made"},
      // The program has no implementation of its own to install.
      {"SetHtmlFragmentReader", "no HTML reader: HTML offered alone is refused with a message"},
      // Installed by the clip library panel for as long as it exists: none is made before its
      // page of the Control Board is first shown.
      {"SetClipPanel", "the clip library panel, once its page is shown"},
      // Set for the span of one action, then taken back.
      {"SetPastingStandIn", "a clipboard-history paste sets it for its own span"},
      // Empty, the hook answers with the built-in service named, which is the real one.
      {"TFontDialogServices::FontSizes", "the general options' sizes"},
      {"TFieldUpdateEnvironment::Now", "the system clock"},
      {"TCommandManagerServices::TickCount", "the steady clock"},
      {"TCommandManagerServices::ColorName", "TColorManager::GetColorName"},
      {"TMainWindowJobHooks::TickCount", "the steady clock"},
      {"TMainWindowJobHooks::LastActivityTick", "the command manager's"},
      {"TMainWindowJobHooks::ShowInformation", "the program's information box"},
      // The status bar blinks its reached writing target on a timer of its own.
      {"TMainWindowJobHooks::TargetPanelShown", "the status bar's own blink"},
      {"TMainWindowJobHooks::BlinkTargetPanel", "the status bar's own blink"},
      {"TBandHooks::CommandEnabled", "the command manager's"},
      {"TBandHooks::ExtHint", "the command manager's"},
      {"TBandHooks::SetHintHelpContext", "the hot-key manager's"},
      {"TBandHooks::WorkArea", "the band's screen"},
      {"TBandHooks::Now", "the steady clock"},
      {"TBandHooks::MousePos", "the cursor's position"},
      {"TBandHooks::ApplicationActive", "Qt's application state"},
      {"TBandHooks::ColorPaletteVisible", "the colour drop-down is a popup, which Qt's active popup answers"},
      {"TStatusBarHooks::ActiveDoc", "the dispatcher's active document"},
      {"TStatusBarHooks::MainWindowEnabled", "the top-level window's state"},
      {"TStatusBarHooks::ApplicationActive", "Qt's application state"},
      {"TStatusBarHooks::WritingTargetDialog", "ExecuteWritingTargetDialog"},
      {"TFileCommandHooks::MailHandOff", "the desktop's mail program"},
      {"TViewCommandHooks::Repaint", "the document's own repaint"},
      {"TClipCommandHooks::AskName", "the program's one-line prompt"},
      {"TClipCommandHooks::Trash", "the desktop's trash"},
      {"TClipCommandHooks::OpenWithDesktop", "the desktop's own opening"},
      // Nothing calls the hook's command while the hook could be true: the Format Palette applies
      // its items itself, not through the Format Brush command.
      {"TObjectCommandHooks::PaletteApplying", "the palette never runs the brush command"},
      // The last executor of its chain: no block comes after it.
      {"TWindowCommandHooks::Others", "the end of the chain"},
      {"THelpCommandHooks::Others", "the end of the chain"},
      {"TParagraphCommandHooks::Others", "the end of the chain"},
      {"TFontCommandHooks::Others", "the end of the chain"},
  };
  return reasons;
}

// Installers that install nothing of their own to look at: what they install is in the rows
// named here.
const std::map<std::string, std::vector<std::string>>& ShownByOtherRows() {
  // Each key is an installer, each value the rows in which its work can be seen. The second test
  // accepts the key as known and checks that the rows named exist; whether they are filled is
  // settled by the first test, row by row. A row that LeftEmptyOnPurpose excuses would prove
  // nothing here, and none of those named now is excused.
  static const std::map<std::string, std::vector<std::string>> rows = {
      {"InstallCommandLayer", {"SetEditCommands", "SetHelpTopics"}},
      {"InstallHotKeyManager", {"TSettingsParticipants::HotKeys", "SetHotKeyTexts"}},
      {"InstallLayoutUpdate", {"SetLayoutUpdate"}},
      {"InstallTextServices", {"SetWideCharTypes", "SetInternetAddresses", "SetCapitalExceptions"}},
      {"InstallEngineServices", {"SetParServices", "SetLinePaintHost", "SetLineSpelling", "TDocServices::Text"}},
      {"InstallTableLayout", {"SetTableLayout", "SetTablePlacement"}},
      {"InstallUiServices", {"SetMessageBoxes", "SetKeyboardLayouts", "TSettingsParticipants::Messages"}},
      {"InstallDocWindowServices", {"SetBoxPaintHost", "SetWindowPaintHost", "TDocServices::Windows"}},
      {"InstallZavuzAvevWordIndex", {"SetParTextWatcher"}},
      {"InstallUiRefresh", {"SetMenuServices"}},
      {"InstallToolbarImageService", {"SetMenuItemImages"}},
      {"InstallStatusBar", {"TStatusBarHooks::OverwriteMode"}},
      {"InstallFileAndEditCommands", {"TFileCommandHooks::CommandDoc", "TEditCommandHooks::CommandDoc"}},
      {"InstallViewCommands", {"TViewCommandHooks::CommandDoc"}},
      {"InstallWindowAndHelpCommands", {"TWindowCommandHooks::DocArea"}},
      {"InstallParagraphCommands", {"TParagraphCommandHooks::CommandDoc"}},
      {"InstallObjectCommands", {"TObjectCommandHooks::CommandDoc"}},
      {"InstallFontCommands", {"TFontCommandHooks::CommandDoc"}},
      {"InstallClipCommands", {"TClipCommandHooks::CommandDoc"}},
      {"InstallObjectFormatDialogs", {"TPageNumDialogServices::FormatPageNumbers"}},
      {"InstallTableCommands", {"SetDefaultTableReader"}},
      {"SetWritingTargetServices", {"TWritingTargetServices::Count", "TWritingTargetServices::RestartStatistics"}},
      // Installed together with the row named, in the same step of the start-up.
      {"SetRowGeometrySource", {"SetTableLayout"}},
      {"SetHyphManagerHooks", {"SetHyphenator"}},
  };
  return rows;
}

// Installers of one command's or one block's executor, or of parts the main window makes and
// owns itself (the tab bar, the exception hook of its background jobs, the password prompts, the
// toolbar images and rulers, the spelling dictionaries): the command sweep runs every command,
// and the main window's own tests look at its parts.
const std::set<std::string>& CheckedElsewhere() {
  // A name here only keeps the second test from reporting the installer as unlisted; nothing in
  // this suite looks at what it installs. So a new installer belongs here only when another test
  // really covers it, and otherwise in the table.
  static const std::set<std::string> names = {
      "InstallApplyTemplateCommand", "InstallColumnsCommand",      "InstallDialogCommand",
      "InstallFormatPaletteCommands", "InstallBoardPageCommands",  "InstallToolbarComboHooks",
      "InstallDocBar",               "InstallExceptionHooks",      "InstallPasswordDialogs",
      "InstallToolbarImages",        "InstallRulers",              "InstallSpellcheckers",
      // One per file format or per widget: the format tests open and save every format through
      // the registered readers and writers, and each window with keys of its own sets its preview.
      "SetDocReader", "SetDocWriter", "SetHotKeyPreview",
      // The clipboard history's gathering of a selection, registered with its edit bodies.
      "SetSelectionContainerMaker",
  };
  return names;
}

// Starts the program once for both tests and keeps what was seen. The tests share that run through
// the static functions below and only read from them. Either test can also run alone or first,
// since the set-up belongs to the suite and not to one of the tests.
class StartupInstallersTest : public ::testing::Test {
protected:
  // GoogleTest calls this once, before the first test of the suite. It is static, so its results
  // go into statics and not into members of the fixture, which is made anew for each test. The
  // order matters: the resource folder and the closer of message boxes have to be ready before the
  // program runs, and the global settings are put back after it.
  static void SetUpTestSuite() {
    // Set before ProgramMain starts, so that the run finds its resources in this folder from the
    // first moment on. The last line of the function takes it back.
    SetResourceFolder(CompiledResourceDir());
    // A message box during the run would wait for a click that nobody makes, and the tests would
    // hang. A modal box waits in an event loop of its own, and that loop delivers this timer's
    // timeouts, so the box can be closed from here while the code that opened it is still blocked.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
      // Only a QMessageBox is dealt with. For another modal widget, and when there is none,
      // qobject_cast gives null and the tick does nothing. When one box lies over another, a tick
      // closes the active one and a later tick the one below.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        // The text is taken while the box is still open. The first test uses it as its failure
        // message, so closing a box does not hide that it was shown.
        Boxes().push_back(box->text().toStdString());
        // Ends the box's event loop, so the code that opened it goes on as it would after a user's
        // confirmation.
        box->accept();
      }
    });
    // The interval is 20 milliseconds, so a box holds the run up only briefly. The timer repeats,
    // because several boxes may come one after another, and it stops when closer is destroyed at
    // the end of the function.
    closer.start(20);
    TLookingParts parts;
    // This hook, called by RunMessageLoop, is the only way by which ProgramMain reaches
    // LookAtInstallers. Without it the run would have no table to show.
    parts.Look = LookAtInstallers;
    // Runs the program from start-up to shutdown within the test's own process and returns when it
    // is over. What the installers hold can be seen only during this call, which is why the look
    // happens inside the message loop and not after it.
    ExitCode() = ProgramMain({"-dls", "-dss"}, parts);
    // Copied out because parts ends with this function, while the tests run later.
    Seen() = parts.Seen;
    // The flags are program-wide and the run may have set them from its arguments. Default values
    // are put back, so that tests that run later in the same process do not start with the flags
    // of this run.
    ProgramFlags() = TProgramFlags{};
    // Undoes the first line of the function, since the resource folder too is shared with the
    // tests that come later.
    SetResourceFolder({});
  }
  // A static inside a function needs no definition outside the class and is made at its first use.
  // It is handed out by reference, so SetUpTestSuite can assign to it with Seen() = parts.Seen.
  // Boxes and ExitCode work the same way.
  static std::vector<TInstaller>& Seen() {
    static std::vector<TInstaller> seen;
    return seen;
  }
  // The texts of the message boxes closed during the run, in the order of their closing. It stays
  // empty when the program starts and ends without a message.
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  static int& ExitCode() {
    // Starts at -1, so that a run in which ProgramMain did not return cannot be mistaken for one
    // that ended with the success code 0.
    static int code = -1;
    return code;
  }
};

// Sorts each row by the lists above: one left empty on purpose is skipped, one not built yet has
// to be empty, and the others have to be installed with something to which StandInReason has no
// objection. Inside the loop EXPECT is used and not ASSERT, so that one run names all the rows
// that fail.
TEST_F(StartupInstallersTest, EveryInstallerHoldsARealImplementationOnceTheProgramRuns) {
  // A run that ended with an error code tells little about the places, so the test stops here
  // instead of reporting them one after another as missing.
  ASSERT_EQ(ExitCode(), 0);
  // GoogleTest evaluates what follows << only when the expectation fails, so front() is called
  // only when there is at least one box in the list.
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  // Without this check an empty table would let the loop below run zero times, and the test would
  // pass without having looked at anything.
  ASSERT_FALSE(Seen().empty()) << "the message loop was not reached";
  for (const TInstaller& installer : Seen()) {
    // Asked before NotBuiltYet, so a name that stood in both lists would be treated as left empty
    // on purpose and not be checked.
    if (LeftEmptyOnPurpose().count(installer.Name)) continue;
    if (NotBuiltYet().count(installer.Name)) {
      // Fails as soon as the place is filled. That forces the entry out of NotBuiltYet, and from
      // then on the row goes through the full check below.
      EXPECT_FALSE(installer.Found.Installed) << installer.Name << " is installed now: take it off the list of those not built";
      continue;
    }
    EXPECT_TRUE(installer.Found.Installed) << installer.Name << " is not installed";
    // An empty probe has no type, so asking StandInReason about it would add nothing to the
    // failure just reported.
    if (!installer.Found.Installed) continue;
    // A filled place is not enough, since an object made by a test would also count as installed.
    // The answer is empty for a real implementation; otherwise it is a phrase that ends the
    // message, as in "holds" followed by the type and "made by a test".
    const std::string standIn = StandInReason(installer.Found.Type);
    EXPECT_TRUE(standIn.empty()) << installer.Name << " holds " << installer.Found.Type << ", " << standIn;
  }
}

// Every installer the sources declare: the setters and installers at namespace level that take
// a service (an interface), a host, a function or a record of hooks, and every field of the
// program-wide hook records (those reached through a function of their own and those in the
// table). Each must be a row of the table, or be named above with its reason.
struct TDeclaredInstallers {
  // The functions that install something, by name alone. Being a set, it takes overloads and
  // repeated declarations as one entry.
  std::set<std::string> Names;
  // Holds two kinds of key. A record that some header hands out through a function stands under
  // its plain name with an empty text. The definition of a struct stands under its name with #
  // added, and there the value is the header's path. # cannot occur in a C++ name, so the two
  // kinds never clash, and one record can have both.
  std::map<std::string, std::string> RecordHeaders;  // record name -> header
};

std::vector<std::string> FieldsOfRecord(const std::string& header, const std::string& record,
                                        const std::set<std::string>& functionAliases) {
  std::vector<std::string> fields;
  std::istringstream lines(ReadText(header));
  std::string line;
  // Turns true at the record's opening line, and the loop ends at its closing line. Lines before
  // it are ignored, so a header may define other records too.
  bool inside = false;
  // The declaration gathered so far, from one line or from several. It is cleared after each
  // complete one, so that the next field starts afresh.
  std::string pending;
  // Group 1 is the type and group 3 the field's name; group 2 is set only when the type is a bare
  // name beginning with T, which may be an alias or an ordinary class. For "  IPart* Windows =
  // nullptr;" group 3 is Windows and group 2 is not set; for "  TPaintHook Paint;" group 2 is
  // TPaintHook. The expression is static, so it is compiled once for all records.
  static const std::regex field(R"(^\s*(std::function<.*>|(?:const )?[IT]\w+\s*\*|(T\w+))\s+\**(\w+)\s*(=.*|\{\})?;\s*(//.*)?$)");
  while (std::getline(lines, line)) {
    if (!inside) {
      // The whole line has to be equal, with no base class and nothing after the brace. Comparing
      // it whole also keeps a record from being mistaken for one whose longer name begins the same
      // way.
      inside = line == "struct " + record + " {";
      continue;
    }
    // rfind with position 0 asks whether the line begins with the text. Only a closing brace in
    // the first column ends the record; an indented one belongs to something nested in it, and the
    // reading goes on.
    if (line.rfind("};", 0) == 0) break;
    // Comments are cut off before lines are joined. Otherwise a semicolon in a comment would look
    // like the end of the declaration, and the words of the comment would stand in the middle of
    // the type. When there is no comment find gives npos and the line stays whole.
    const std::string code = line.substr(0, line.find("//"));
    if (!pending.empty()) {
      // A declaration begun on an earlier line goes on. The parts are joined with a space and not
      // with a newline, because the dot in the expression does not match a newline.
      // "std::function<void(int," and "int)> Move;" thus become one text that matches with the
      // name Move.
      pending += ' ' + code;
    } else if (code.find("std::function<") != std::string::npos) {
      pending = code;
    } else {
      pending = code;
    }
    // Without a semicolon the declaration is not complete. Only one with a std::function may run
    // over several lines and is kept for the next round; anything else, such as a blank line or
    // one that held only a comment, is dropped, so that it is not glued to the field after it.
    if (pending.find(';') == std::string::npos) {
      if (pending.find("std::function<") == std::string::npos) pending.clear();
      continue;
    }
    std::smatch m;
    // regex_match asks for the whole text, so methods and fields of other types fall out. A bare T
    // name counts only when it is a known alias, since a class held by value is no place to
    // install something. The name is copied into fields before pending is cleared, because m only
    // points into pending.
    if (std::regex_match(pending, m, field) && (!m[2].matched || functionAliases.count(m[2]))) fields.push_back(m[3]);
    pending.clear();
  }
  return fields;
}

// Finds the installers by reading the headers below src line by line. It relies on how they are
// written: what starts in the first column is at namespace level, and members of classes are
// indented. The first pass gathers the aliases of all headers, because a setter may use one from a
// header that sorts after its own. The second pass finds the installing functions, the functions
// that hand out a record, and the definitions of structs.
TDeclaredInstallers DeclaredInstallers() {
  TDeclaredInstallers declared;
  // Matches only at the start of a line, so an indented alias inside a class is not taken. Nothing
  // is asked about the rest of the signature, which may go on in the next line.
  static const std::regex alias(R"(^using (T\w+) = std::function<)");
  // Group 1 is the function's name, group 2 what follows the opening parenthesis on that line.
  // "void SetLocaleInfo(std::unique_ptr<ILocaleInfo> info);" gives SetLocaleInfo and
  // "std::unique_ptr<ILocaleInfo> info);". The capital asked for after Set or Install keeps out
  // names such as Settle, and a line that begins with a space does not match, which leaves out
  // indented methods. Parameters on following lines are not seen.
  static const std::regex function(R"(^(?:inline )?\w[\w:<>,&* ]*?[\s&*]((?:Set|Install)[A-Z]\w*)\s*\((.*))");
  static const std::regex service(R"((?:\b(?:const )?I[A-Z]\w*\s*[*&])|std::unique_ptr<I[A-Z]|std::function<|\bT\w*(?:Services|Hooks|Environment)\b|\bT\w*Manager\s*\*)");
  // A function without parameters that returns such a record by reference, as "TDocServices&
  // DocServices();" would. One that returns a copy gives no access to the installed hooks and does
  // not match.
  static const std::regex accessor(R"(^(T\w+(?:Services|Hooks|Environment))\s*&\s*\w+\(\);)");
  // Matches the opening line of a definition, the form that FieldsOfRecord looks for later. A
  // forward declaration has no brace and is passed over.
  static const std::regex record(R"(^struct (T\w+) \{)");
  // Only headers are read, so a function declared in a .cpp alone is not asked for. The list is
  // kept because both passes go through it.
  const std::vector<std::filesystem::path> headers = FilesUnder(SourceDir() / "src", {".h"});
  std::set<std::string> functionAliases;
  for (const auto& header : headers) {
    std::istringstream lines(ReadText(header));
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      // The match is converted to a std::string as it enters the set. That is needed because m
      // points into line, which the next getline overwrites.
      if (std::regex_search(line, m, alias)) functionAliases.insert(m[1]);
    }
  }
  for (const auto& header : headers) {
    // Leaves out headers that lie directly in a folder named app. Only the immediate parent is
    // compared, so a header in a folder below app is still read. A hook record defined in a header
    // left out here gets no # entry, and the second test would stop at it if it were in the table.
    if (header.parent_path().filename() == "app") continue;
    std::istringstream lines(ReadText(header));
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, function)) {
        // Both groups are copied into strings, as the searches below need a text of their own and
        // not the match.
        const std::string name = m[1];
        const std::string parameters = m[2];
        // A function named Install counts whatever it takes. One named Set counts only with a
        // service among its parameters, which leaves out ordinary setters, such as one that takes
        // a number or a text.
        bool takesService = name.rfind("Install", 0) == 0 || std::regex_search(parameters, service);
        // An alias hides its std::function from the expression for services, so each alias is
        // searched for by name. The \b on both sides asks for a whole word; without it an alias
        // THook would also be found in THookList. An alias counts here whichever header declared
        // it.
        for (const std::string& a : functionAliases)
          takesService = takesService || std::regex_search(parameters, std::regex("\\b" + a + "\\b"));
        if (takesService) declared.Names.insert(name);
      } else if (std::regex_search(line, m, accessor)) {
        // Only the key matters here, and the empty text is not read by the test. The path comes
        // from the # entry, since the definition may stand in another header than the function.
        declared.RecordHeaders[m[1]] = "";
      } else if (std::regex_search(line, m, record)) {
        // emplace does not overwrite, so of two definitions with the same name the one in the
        // header that sorts first is kept. Each struct at namespace level is noted, hook record or
        // not; the test looks up only those it needs.
        declared.RecordHeaders.emplace(std::string(m[1]) + "#", header.string());
      }
    }
  }
  return declared;
}

// Keeps the table and the lists complete. It gathers the names of the rows, then the installers
// and records that the headers declare, and reports each declared name that nothing accounts for.
// It uses the names of the rows and not what was found in them, so it can pass while the first
// test fails.
TEST_F(StartupInstallersTest, EveryInstallerTheSourcesDeclareIsInTheTable) {
  // Without rows a long list of installers would be reported as undeclared in the table, which
  // would hide the one cause behind them all.
  ASSERT_FALSE(Seen().empty()) << "the message loop was not reached";
  // The names that count as rows: each one whole, and each one cut at its first colon.
  std::set<std::string> rows;
  // The records with at least one field in the table. Their fields are compared with the header
  // even when no function of their own was found, as with TSettingsParticipants, whose name does
  // not end the way the accessor expression asks for.
  std::set<std::string> records;
  for (const TInstaller& installer : Seen()) {
    // InstallCommandBarServices:host has to count for InstallCommandBarServices, so the part
    // before the first colon is a row as well. A name without a colon gives npos and stays whole.
    // From TDocServices::Windows this makes TDocServices, the name of the record.
    rows.insert(installer.Name.substr(0, installer.Name.find(':')));
    // The whole name is needed too, since the fields are looked up in full, as
    // TDocServices::Windows.
    rows.insert(installer.Name);
    // Only a double colon marks a field of a record. With the single one in
    // InstallCommandBarServices:host find gives npos, and no record is noted.
    if (const size_t colons = installer.Name.find("::"); colons != std::string::npos)
      records.insert(installer.Name.substr(0, colons));
  }
  // A name is accounted for when it is a row or stands in one of the three lists of exceptions.
  // NotBuiltYet is not asked: the first test reaches that list only from a row, so a name in it
  // needs a row all the same.
  const auto known = [&rows](const std::string& name) {
    return rows.count(name) || LeftEmptyOnPurpose().count(name) || ShownByOtherRows().count(name) ||
           CheckedElsewhere().count(name);
  };
  // Checks ShownByOtherRows itself. An entry that points to a row since renamed or removed would
  // otherwise go on excusing its installer with nothing behind it.
  for (const auto& [name, shownBy] : ShownByOtherRows())
    for (const std::string& row : shownBy) EXPECT_TRUE(rows.count(row)) << name << " is shown by " << row << ", which is no row";

  TDeclaredInstallers declared = DeclaredInstallers();
  // A failure here is answered with a row in LookAtInstallers or, when there is nothing to look
  // at, with an entry in LeftEmptyOnPurpose, ShownByOtherRows or CheckedElsewhere, whichever
  // reason holds.
  for (const std::string& name : declared.Names) EXPECT_TRUE(known(name)) << name << " is declared but not in the table";

  // FieldsOfRecord needs the aliases too, and DeclaredInstallers does not hand out the set it
  // made, so they are gathered once more. The expression has to stay the same as the one there, or
  // an alias could count for a setter and not for a field.
  std::set<std::string> functionAliases;
  for (const auto& header : FilesUnder(SourceDir() / "src", {".h"})) {
    // Static although it stands in the loop, so it is compiled once and not again for each header.
    static const std::regex alias(R"(^using (T\w+) = std::function<)");
    std::istringstream lines(ReadText(header));
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, alias)) functionAliases.insert(m[1]);
    }
  }
  // Starts with the records of the table and grows by those that a function hands out. Being a
  // set, it holds a record found both ways only once.
  std::set<std::string> recordsToList = records;
  // Plain keys are the records that a function hands out. The # entries are skipped, because a
  // struct is not a hook record merely for being defined in a header. The keys come from an
  // expression that asks for at least two characters, so back() has something to return.
  for (const auto& [name, header] : declared.RecordHeaders)
    if (name.back() != '#') {
      // One row is enough for a record to pass here. The fields that lack a row are found by the
      // loop below.
      EXPECT_TRUE(records.count(name)) << name << " is reached through a function of its own but is not in the table";
      // Added even when the check just above failed, so that the same run also names the record's
      // fields one by one.
      recordsToList.insert(name);
    }
  // Goes through the records field by field. A hook added to a struct is read here from the
  // header's text and fails until it has a row or a stated reason.
  for (const std::string& name : recordsToList) {
    // The same # that DeclaredInstallers adds, so this finds the definition and its path and not
    // the entry for the function.
    const auto header = declared.RecordHeaders.find(name + "#");
    // ASSERT and not EXPECT, because the next line follows the iterator, which must not be end().
    // It ends the whole test, so records later in the order are not compared in that run. It fails
    // when the definition does not begin a line as struct, the name and a brace, or when it lies
    // in a header that the scan leaves out.
    ASSERT_NE(header, declared.RecordHeaders.end()) << name;
    // The name is put together in the form of the rows: field Windows of TDocServices is looked up
    // as TDocServices::Windows. A record for which FieldsOfRecord finds no fields passes silently,
    // so its layout has to stay one that function can read.
    for (const std::string& field : FieldsOfRecord(header->second, name, functionAliases))
      EXPECT_TRUE(known(name + "::" + field)) << name << "::" << field << " is declared but not in the table";
  }
}

}  // namespace
}  // namespace tessarin::test
