/*
 * Runs the form description parser over the program's real main form and over small texts written
 * for one rule each. The MainForm fixture parses the form anew for each test, and the tests then
 * look up objects and properties in that tree or compare it with the tree read from the compact
 * copy. The other tests cover decoding, number ranges, nesting, and the line and message of an
 * error. The two form files are found through paths given as macros by the build.
 */
#include "framework/form_description.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Kind = fw::DescriptionValue::Kind;

// Binary mode keeps line ends and bytes as they are on disk, which matters to the line numbers and
// the size comparison below. A file that cannot be opened gives an empty string, so callers test
// for empty before they parse.
std::string ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadMainForm() { return ReadFile(VELDRANE_MAIN_FORM); }

// The same tree: names, classes, every property's name, line and value, in order.
void ExpectSameProperties(const std::vector<fw::DescriptionProperty>& a,
                          const std::vector<fw::DescriptionProperty>& b, const std::string& where);

// Compares all the fields whatever the kind, so a value left over in a field that the kind does
// not use is a difference too. Collections lead back into ExpectSameProperties, and the two call
// each other down to the innermost item. The place grows on the way, as in "StatusBar1.Panels item
// 0.Width".
void ExpectSameValue(const fw::DescriptionValue& a, const fw::DescriptionValue& b, const std::string& where) {
  EXPECT_EQ(a.kind, b.kind) << where;
  EXPECT_EQ(a.integer, b.integer) << where;
  EXPECT_EQ(a.text, b.text) << where;
  EXPECT_EQ(a.set, b.set) << where;
  // The loop indexes both vectors by the size of the first, so unequal sizes have to stop here.
  // ASSERT_EQ returns from this helper only; the callers go on with the next property.
  ASSERT_EQ(a.items.size(), b.items.size()) << where;
  for (std::size_t i = 0; i < a.items.size(); ++i)
    ExpectSameProperties(a.items[i].properties, b.items[i].properties, where + " item " + std::to_string(i));
}

void ExpectSameProperties(const std::vector<fw::DescriptionProperty>& a,
                          const std::vector<fw::DescriptionProperty>& b, const std::string& where) {
  // Properties are paired by position, not by name, so the same properties in another order fail.
  ASSERT_EQ(a.size(), b.size()) << where;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name) << where;
    // The line is part of the comparison: a copy of the form with lines joined or dropped fails
    // here even when its values are right.
    EXPECT_EQ(a[i].line, b[i].line) << where << "." << a[i].name;
    ExpectSameValue(a[i].value, b[i].value, where + "." + a[i].name);
  }
}

// Walks both trees in step, children by position. The object's name labels the failures below it,
// so names are compared first.
void ExpectSameObject(const fw::DescriptionObject& a, const fw::DescriptionObject& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.className, b.className) << a.name;
  ExpectSameProperties(a.properties, b.properties, a.name);
  ASSERT_EQ(a.children.size(), b.children.size()) << a.name;
  for (std::size_t i = 0; i < a.children.size(); ++i) ExpectSameObject(a.children[i], b.children[i]);
}

// Every object in text order, with the name of its parent.
void Flatten(const fw::DescriptionObject& object, const std::string& parent,
             std::vector<std::pair<const fw::DescriptionObject*, std::string>>& out) {
  // The parent goes in before its children, which gives the order of the text. The pointers lead
  // into the caller's tree, so that tree has to outlive the list and stay unchanged while it is
  // used.
  out.emplace_back(&object, parent);
  for (const fw::DescriptionObject& child : object.children) Flatten(child, object.name, out);
}

// Depth first, the object itself before its children, so the first of two equal names in text
// order is found. Names are compared with their case. The result is nullptr when no object has the
// name, and otherwise points into the tree that was passed in.
const fw::DescriptionObject* FindObject(const fw::DescriptionObject& object, const std::string& name) {
  if (object.name == name) return &object;
  for (const fw::DescriptionObject& child : object.children) {
    if (const fw::DescriptionObject* found = FindObject(child, name)) return found;
  }
  return nullptr;
}

// Gives each test its own freshly parsed tree. A fatal failure in SetUp keeps the test body from
// running, so the tests can rely on a form_ that was read whole.
class MainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = ReadMainForm();
    // An unreadable file is reported here with its path; otherwise it would show up as a parser
    // error about an empty text.
    ASSERT_FALSE(text.empty()) << "cannot read " << VELDRANE_MAIN_FORM;
    fw::DescriptionError error;
    ASSERT_TRUE(fw::ParseFormDescription(text, form_, error)) << error.message;
  }
  fw::DescriptionObject form_;
};

// The whole tree is listed, so a component that is added, removed, renamed or moved in the form
// needs the same change in this table. Order counts as well: N3 stands before N2 because the form
// has them so.
TEST_F(MainForm, HoldsEveryComponentUnderItsParentInOrder) {
  struct ObjectRow {
    const char* name;
    const char* className;
    const char* parent;
  };
  const ObjectRow expected[] = {
      {"Form1", "TForm1", ""},
      {"StatusBar1", "TStatusBar", "Form1"},
      {"GroupBox1", "TGroupBox", "Form1"},
      {"Label1", "TLabel", "GroupBox1"},
      {"Ehour", "TEdit", "GroupBox1"},
      {"Label3", "TLabel", "GroupBox1"},
      {"Emin", "TEdit", "GroupBox1"},
      {"Label2", "TLabel", "GroupBox1"},
      {"Button2", "TButton", "GroupBox1"},
      {"Button1", "TButton", "GroupBox1"},
      {"Button3", "TButton", "GroupBox1"},
      {"Timer2", "TTimer", "Form1"},
      {"CatchUpTimer", "TTimer", "Form1"},
      {"FilesTimer", "TTimer", "Form1"},
      {"PopupMenu1", "TPopupMenu", "Form1"},
      {"N1", "TMenuItem", "PopupMenu1"},
      {"N3", "TMenuItem", "PopupMenu1"},
      {"N2", "TMenuItem", "PopupMenu1"},
  };
  std::vector<std::pair<const fw::DescriptionObject*, std::string>> objects;
  Flatten(form_, "", objects);
  // Stops before the loop would index past the end of the shorter list.
  ASSERT_EQ(objects.size(), std::size(expected));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(objects[i].first->name, expected[i].name) << "object " << i;
    EXPECT_EQ(objects[i].first->className, expected[i].className) << expected[i].name;
    EXPECT_EQ(objects[i].second, expected[i].parent) << expected[i].name;
  }
}

// One expected property. The kind decides which of the last two fields counts: integer for
// Kind::Integer, text for the others. The helpers below fill the unused one with 0 or "".
struct Row {
  const char* object;
  const char* property;
  Kind kind;
  std::int64_t integer;
  const char* text;
};
Row Int(const char* object, const char* property, std::int64_t value) { return {object, property, Kind::Integer, value, ""}; }
// An identifier and a string can hold the same text and differ only in kind: Id(..., "True") does
// not match a property written as 'True' in quotes.
Row Id(const char* object, const char* property, const char* value) { return {object, property, Kind::Identifier, 0, value}; }
Row Str(const char* object, const char* property, const char* value) { return {object, property, Kind::String, 0, value}; }

// Captions are compared as UTF-8 bytes, whatever the execution character set of this file.
TEST_F(MainForm, CarriesTheLayoutValues) {
  const Row rows[] = {
      Int("Form1", "Left", 502), Int("Form1", "Top", 298), Int("Form1", "Width", 187), Int("Form1", "Height", 177),
      Id("Form1", "AutoSize", "True"), Str("Form1", "Caption", u8"数据备份"), Id("Form1", "Color", "clBtnFace"),
      Id("Form1", "Font.Charset", "DEFAULT_CHARSET"), Id("Form1", "Font.Color", "clWindowText"),
      Int("Form1", "Font.Height", -11), Str("Form1", "Font.Name", "MS Sans Serif"),
      Id("Form1", "OnCreate", "FormCreate"), Id("Form1", "OnClose", "FormClose"),
      Int("Form1", "PixelsPerInch", 96), Int("Form1", "TextHeight", 13), Id("Form1", "BorderStyle", "bsSizeable"),

      Int("StatusBar1", "Left", 0), Int("StatusBar1", "Top", 131), Int("StatusBar1", "Width", 179),
      Int("StatusBar1", "Height", 19), Id("StatusBar1", "Align", "alBottom"), Id("StatusBar1", "SimplePanel", "False"),

      Int("GroupBox1", "Left", 0), Int("GroupBox1", "Top", 0), Int("GroupBox1", "Width", 177),
      Int("GroupBox1", "Height", 129), Str("GroupBox1", "Caption", u8"Veldrane-数据备份"), Int("GroupBox1", "TabOrder", 1),

      Int("Label1", "Left", 24), Int("Label1", "Top", 24), Int("Label1", "Width", 33), Int("Label1", "Height", 13),
      Str("Label1", "Caption", u8"每天  "), Id("Label1", "AutoSize", "False"),

      Int("Ehour", "Left", 56), Int("Ehour", "Top", 16), Int("Ehour", "Width", 25), Int("Ehour", "Height", 21),
      Str("Ehour", "Text", "12"), Int("Ehour", "MaxLength", 2), Int("Ehour", "TabOrder", 0),
      Id("Ehour", "OnKeyPress", "EhourKeyPress"),

      Int("Label3", "Left", 88), Int("Label3", "Top", 24), Int("Label3", "Width", 12), Int("Label3", "Height", 13),
      Str("Label3", "Caption", u8"时"),

      Int("Emin", "Left", 104), Int("Emin", "Top", 16), Int("Emin", "Width", 25), Int("Emin", "Height", 21),
      Str("Emin", "Text", "00"), Int("Emin", "MaxLength", 2), Int("Emin", "TabOrder", 3),
      Id("Emin", "OnKeyPress", "EhourKeyPress"),

      Int("Label2", "Left", 136), Int("Label2", "Top", 24), Int("Label2", "Width", 12), Int("Label2", "Height", 13),
      Str("Label2", "Caption", u8"分"),

      Int("Button2", "Left", 24), Int("Button2", "Top", 40), Int("Button2", "Width", 121), Int("Button2", "Height", 25),
      Str("Button2", "Caption", u8"启动自动备份"), Int("Button2", "TabOrder", 2), Id("Button2", "OnClick", "Button2Click"),

      Int("Button1", "Left", 24), Int("Button1", "Top", 72), Int("Button1", "Width", 121), Int("Button1", "Height", 25),
      Str("Button1", "Caption", u8"立即备份"), Int("Button1", "TabOrder", 1), Id("Button1", "OnClick", "Button1Click"),

      Int("Button3", "Left", 24), Int("Button3", "Top", 104), Int("Button3", "Width", 121), Int("Button3", "Height", 25),
      Str("Button3", "Caption", u8"退出"), Int("Button3", "TabOrder", 4), Id("Button3", "OnClick", "Button3Click"),

      Id("Timer2", "Enabled", "False"), Int("Timer2", "Interval", 60000), Id("Timer2", "OnTimer", "Timer2Timer"),
      // The catch-up's delay is set from the program's constant when it starts.
      Id("CatchUpTimer", "Enabled", "False"), Id("CatchUpTimer", "OnTimer", "CatchUpTimerTimer"),
      // Stopped (no interval) until the backup files' watch sets it.
      Int("FilesTimer", "Interval", 0), Id("FilesTimer", "OnTimer", "FilesTimerTimer"),

      Str("N1", "Caption", u8"显示"), Id("N1", "OnClick", "N1Click"),
      Str("N3", "Caption", u8"关于"), Id("N3", "OnClick", "N3Click"),
      Str("N2", "Caption", u8"退出"), Id("N2", "OnClick", "N2Click"),
  };
  // Looks up each row by object and then by property, so the rows may stand in any order and the
  // form may hold properties that no row names. A missing object or property ends the test at
  // once, since the lines after it use the pointer.
  for (const Row& row : rows) {
    const fw::DescriptionObject* object = FindObject(form_, row.object);
    ASSERT_NE(object, nullptr) << row.object;
    const fw::DescriptionProperty* property = object->Find(row.property);
    ASSERT_NE(property, nullptr) << row.object << "." << row.property;
    EXPECT_EQ(property->value.kind, row.kind) << row.object << "." << row.property;
    if (row.kind == Kind::Integer) {
      EXPECT_EQ(property->value.integer, row.integer) << row.object << "." << row.property;
    } else {
      EXPECT_EQ(property->value.text, row.text) << row.object << "." << row.property;
    }
  }
}

TEST_F(MainForm, CarriesTheSetsAndThePanel) {
  const fw::DescriptionProperty* style = form_.Find("Font.Style");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->value.kind, Kind::Set);
  // An empty set is a property that is there with no elements, which is different from a property
  // that is not there at all: Find has already returned it.
  EXPECT_TRUE(style->value.set.empty());

  const fw::DescriptionProperty* icons = form_.Find("BorderIcons");
  ASSERT_NE(icons, nullptr);
  // The elements are kept in the order of the text, so the comparison is with a vector and not
  // with a set.
  EXPECT_EQ(icons->value.set, (std::vector<std::string>{"biSystemMenu", "biMinimize", "biMaximize"}));

  const fw::DescriptionProperty* panels = FindObject(form_, "StatusBar1")->Find("Panels");
  ASSERT_NE(panels, nullptr);
  ASSERT_EQ(panels->value.kind, Kind::Collection);
  ASSERT_EQ(panels->value.items.size(), 1u);
  const std::vector<fw::DescriptionProperty>& panel = panels->value.items[0].properties;
  // The exact count comes before the fixed indexes 0 to 3, and it also catches a property added to
  // the panel.
  ASSERT_EQ(panel.size(), 4u);
  EXPECT_EQ(panel[0].name, "Alignment");
  EXPECT_EQ(panel[0].value.text, "taCenter");
  EXPECT_EQ(panel[1].name, "BiDiMode");
  EXPECT_EQ(panel[1].value.text, "bdLeftToRight");
  EXPECT_EQ(panel[2].name, "ParentBiDiMode");
  EXPECT_EQ(panel[2].value.text, "False");
  EXPECT_EQ(panel[3].name, "Width");
  EXPECT_EQ(panel[3].value.integer, 30);

  EXPECT_EQ(form_.Find("Font"), nullptr);  // dotted names are whole names
  // Find tells upper from lower case: the form has "Left", and "left" finds nothing.
  EXPECT_EQ(form_.Find("left"), nullptr);
}

fw::DescriptionValue ParseOneValue(const std::string& value) {
  fw::DescriptionObject root;
  fw::DescriptionError error;
  EXPECT_TRUE(fw::ParseFormDescription("object A: TA\n  V = " + value + "\nend\n", root, error))
      << value << ": " << error.message;
  const fw::DescriptionProperty* property = root.Find("V");
  return property ? property->value : fw::DescriptionValue();
}

// The exe carries the description without its indentation and the spaces around '=' and ':':
// read, it is the source's form, to the line of each property (an error names the source's line).
TEST_F(MainForm, TheExesCompactCopyReadsAsTheSource) {
  const std::string source = ReadMainForm();
  const std::string compact = ReadFile(VELDRANE_COMPACT_FORM);
  ASSERT_FALSE(compact.empty()) << "cannot read " << VELDRANE_COMPACT_FORM;
  // Together with the two searches below, makes sure that the copy really was compacted. Two equal
  // files would otherwise pass the tree comparison and prove nothing.
  EXPECT_LT(compact.size(), source.size());
  EXPECT_EQ(compact.find("\n "), std::string::npos) << "indentation left";
  EXPECT_EQ(compact.find(" = "), std::string::npos) << "spaces around '=' left";
  fw::DescriptionObject read;
  fw::DescriptionError error;
  ASSERT_TRUE(fw::ParseFormDescription(compact, read, error)) << error.message;
  // Since lines are compared too, the compact copy may lose spaces but not line breaks.
  ExpectSameObject(form_, read);
}

TEST(FormDescription, DecodesStrings) {
  struct Case {
    std::string source;
    std::string text;
  };
  // Quoted pieces and #codes that touch form one string, and '+' joins pieces across spaces and
  // line ends. A doubled quote inside quotes is one quote, so '''' is a single one. Codes are
  // Unicode numbers and come out as UTF-8: 233 is 0xE9 and becomes the two bytes C3 A9, 128512 is
  // U+1F600 and becomes four. The text for #0 is built with a length, because a literal would end
  // at the NUL and compare as empty.
  const Case cases[] = {
      {"'it''s'", "it's"},
      {"''", ""},
      {"''''", "'"},
      {"'a'#13#10'b'", "a\r\nb"},
      {"#65#66", "AB"},
      {"#0", std::string(1, '\0')},
      {"#20013#25991", u8"中文"},
      {"#128512", "\xF0\x9F\x98\x80"},
      {"'x'#233'y'", "x\xC3\xA9y"},
      {u8"'数据' +\n    '备份'", u8"数据备份"},
      {"'a' + #66 + 'c'", "aBc"},
      {u8"'  每天  '", u8"  每天  "},
  };
  for (const Case& c : cases) {
    const fw::DescriptionValue value = ParseOneValue(c.source);
    EXPECT_EQ(value.kind, Kind::String) << c.source;
    EXPECT_EQ(value.text, c.text) << c.source;
  }
}

TEST(FormDescription, ReadsIntegersToTheEdgesOfTheirRange) {
  // The digits of the smallest value are one more than INT64_MAX, so a reader that takes the
  // digits as a positive number first and negates afterwards would refuse it. The numbers one step
  // beyond both edges are among the refused texts further down.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"0", 0},
      {"-11", -11},
      {"60000", 60000},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const auto& c : cases) {
    const fw::DescriptionValue value = ParseOneValue(c.first);
    EXPECT_EQ(value.kind, Kind::Integer) << c.first;
    EXPECT_EQ(value.integer, c.second) << c.first;
  }
}

TEST(FormDescription, ReadsEmptyAndNestedCollections) {
  fw::DescriptionObject root;
  fw::DescriptionError error;
  const std::string text =
      "\xEF\xBB\xBF"  // a byte-order mark is allowed
      "object A: TA\r\n"
      "  Empty = <>\r\n"
      "  Cols = <\r\n"
      "    item\r\n"
      "      Inner = <item X = 1 end item end>\r\n"
      "    end\r\n"
      "    item\r\n"
      "      Set = [a]\r\n"
      "    end>\r\n"
      "end\r\n";
  ASSERT_TRUE(fw::ParseFormDescription(text, root, error)) << error.message;
  EXPECT_EQ(root.Find("Empty")->value.kind, Kind::Collection);
  EXPECT_TRUE(root.Find("Empty")->value.items.empty());
  const fw::DescriptionProperty* cols = root.Find("Cols");
  ASSERT_EQ(cols->value.items.size(), 2u);
  EXPECT_EQ(cols->line, 3);
  // at() throws when the item has no property, which is reported as a failed test instead of
  // reading past the end.
  const fw::DescriptionValue& inner = cols->value.items[0].properties.at(0).value;
  ASSERT_EQ(inner.items.size(), 2u);
  EXPECT_EQ(inner.items[0].properties.at(0).value.integer, 1);
  // An item may be empty: "item end" counts as an item with no properties.
  EXPECT_TRUE(inner.items[1].properties.empty());
  EXPECT_EQ(cols->value.items[1].properties.at(0).value.set, std::vector<std::string>{"a"});
}

// Puts all the openings first and then all the closings: Nested(2, "<", ">") gives "<<>>". The
// depth is the number of openings.
std::string Nested(int depth, const std::string& open, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(FormDescription, RejectsMalformedTextWithTheLine) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", 1, "expected 'object'"},
      {"only blank lines", "\n\n  \n", 1, "expected 'object'"},
      {"unterminated string", "object A: TA\n  Caption = 'abc\nend\n", 2, "unterminated string"},
      {"missing end", "object A: TA\n  Left = 1\n", 2, "expected property, 'object' or 'end' of A (line 1)"},
      {"missing end of parent", "object A: TA\n  object B: TB\n  Left = 1\n  end\n", 4, "of A (line 1)"},
      {"missing '='", "object A: TA\n  Left 1\nend\n", 2, "expected '='"},
      {"missing value", "object A: TA\n  Left =\nend\n", 3, "expected value"},
      {"bad number", "object A: TA\n  Left = 12px\nend\n", 2, "bad number"},
      {"decimal number", "object A: TA\n  Left = 1.5\nend\n", 2, "bad number"},
      {"overflow", "object A: TA\n  Left = 9223372036854775808\nend\n", 2, "number out of range"},
      {"negative overflow", "object A: TA\n  Left = -9223372036854775809\nend\n", 2, "number out of range"},
      {"huge number", "object A: TA\n  Left = 99999999999999999999999999\nend\n", 2, "number out of range"},
      {"object depth bomb", Nested(100000, "object A: TA\n", "end\n"), 33, "nesting deeper than 32"},
      {"collection depth bomb", "object A: TA\n V = " + Nested(100000, "<item V = ", "end>"), 2, "nesting deeper than 32"},
      {"trailing garbage", "object A: TA\nend\nxyz\n", 3, "expected end of text"},
      {"two top-level objects", "object A: TA\nend\nobject B: TB\nend\n", 3, "expected end of text"},
      {"stray '>'", "object A: TA\n  Left = 1\n  >\nend\n", 3, "found '>'"},
      {"missing ':'", "object A TA\nend\n", 1, "expected ':'"},
      {"missing class", "object A:\nend\n", 2, "expected class name"},
      {"dotted object name", "object A.B: TA\nend\n", 1, "expected object name"},
      {"set without ']'", "object A: TA\n  S = [a, b\nend\n", 3, "expected ','"},
      {"number in set", "object A: TA\n  S = [a, 1]\nend\n", 2, "expected set element"},
      {"'+' without string", "object A: TA\n  C = 'a' +\n  1\nend\n", 3, "expected string after '+'"},
      {"item without end", "object A: TA\n  P = <item X = 1>\nend\n", 2, "expected property or 'end' of item"},
      {"collection without item", "object A: TA\n  P = <X = 1>\nend\n", 2, "expected 'item' or '>'"},
      {"'#' without code", "object A: TA\n  C = 'a'#\nend\n", 2, "character code"},
      {"code beyond Unicode", "object A: TA\n  C = #1114112\nend\n", 2, "character code out of range"},
      {"surrogate code", "object A: TA\n  C = #55296\nend\n", 2, "character code out of range"},
      {"broken UTF-8", "object A: TA\n  C = 'a\xC3('\nend\n", 2, "invalid UTF-8"},
      {"overlong UTF-8", "object A: TA\n  C = '\xC0\xAF'\nend\n", 2, "invalid UTF-8"},
      {"overlong 3-byte UTF-8", "object A: TA\n  C = '\xE0\x80\xAF'\nend\n", 2, "invalid UTF-8"},
      {"UTF-8 surrogate", "object A: TA\n  C = '\xED\xA0\x80'\nend\n", 2, "invalid UTF-8"},
      {"UTF-8 cut short", "object A: TA\n  C = '\xE6\x95'\nend\n", 2, "invalid UTF-8"},
      {"UTF-8 outside a string", "object A: TA\n  \xE4\xB8\xAD = 1\nend\n", 2, "unexpected byte 0xE4"},
      {"line comment", "object A: TA\n  // note\nend\n", 2, "unexpected character '/'"},
      {"CRLF lines", "object A: TA\r\n  Left = 1\r\n  Top 2\r\nend\r\n", 3, "expected '='"},
      {"NUL byte", std::string("object A: TA\n\0end\n", 18), 2, "unexpected byte 0x00"},
  };
  for (const Case& c : cases) {
    fw::DescriptionObject root;
    // Starts with a name in the result, so the last check of the loop shows that a refused text
    // clears what the caller passed in.
    root.name = "stale";
    fw::DescriptionError error;
    EXPECT_FALSE(fw::ParseFormDescription(c.text, root, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << error.message;
    const std::string prefix = "line " + std::to_string(c.line) + ": ";
    // compare() gives 0 only when the message begins with the prefix; a find() would also accept a
    // line number in the middle, such as that of an unclosed object.
    EXPECT_EQ(error.message.compare(0, prefix.size(), prefix), 0) << c.what << ": " << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": " << error.message;
    EXPECT_TRUE(root.name.empty() && root.children.empty()) << c.what;
  }
}

// The other side of the depth cases above: 32 levels are still read. In the second text the object
// is one level and the 31 collections make up the rest.
TEST(FormDescription, AcceptsNestingUpToTheBound) {
  fw::DescriptionObject root;
  fw::DescriptionError error;
  EXPECT_TRUE(fw::ParseFormDescription(Nested(32, "object A: TA\n", "end\n"), root, error)) << error.message;
  std::string collections = "object A: TA\n V = ";
  for (int i = 0; i < 31; ++i) collections += "<item V = ";
  // The innermost property needs a value, or the text would be refused for that and not for its
  // depth.
  collections += "1";
  for (int i = 0; i < 31; ++i) collections += " end>";
  EXPECT_TRUE(fw::ParseFormDescription(collections + "\nend", root, error)) << error.message;
}

}  // namespace
