/*
 * Checks the byte format of requests and answers between instances, without any socket. A request
 * is encoded as a header with the payload's length, followed by one code byte and, for some codes,
 * an absolute path. The receiver decodes the length first, then the payload; both steps give an
 * empty optional for input outside the rules. IsHandOffPath is the separate check of a path
 * against the file system.
 */
#include "platform/InstanceProtocol.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tessarin {

namespace {

std::string Payload(uint8_t code, const std::string& path) { return std::string(1, char(code)) + path; }

}  // namespace

TEST(InstanceProtocolTest, RequestsRoundTripThroughTheirFrames) {
  const struct {
    uint8_t code;
    std::string path;
  } cases[] = {{InstanceRequest::Restore, ""},      {InstanceRequest::CanTakeDocuments, ""},
               {InstanceRequest::OpenFile, "/a/b.rtf"}, {InstanceRequest::PrintFile, "/x y/\xC3\xA9.doc"},
               {InstanceRequest::IsTestCopy, ""},   {InstanceRequest::OpenFile, "/" + std::string(4095, 'n')}};
  for (const auto& c : cases) {
    const std::string frame = EncodeInstanceRequest(c.code, c.path);
    const auto length = DecodeFrameLength(reinterpret_cast<const uint8_t*>(frame.data()));
    ASSERT_TRUE(length) << int(c.code);
    // The length counts the payload only, so the header is taken off before comparing and skipped
    // before decoding.
    ASSERT_EQ(*length, frame.size() - FrameHeaderBytes);
    const auto request = DecodeInstanceRequest(std::string_view(frame).substr(FrameHeaderBytes));
    ASSERT_TRUE(request) << int(c.code);
    EXPECT_EQ(request->Code, c.code);
    EXPECT_EQ(request->Path, c.path);
  }
  // 0x12345678 has four different bytes, so a wrong byte order would show; -1 checks that the sign
  // survives.
  for (const int32_t answer : {0, 1, -1, 0x12345678}) {
    const std::string bytes = EncodeInstanceAnswer(answer);
    EXPECT_EQ(DecodeInstanceAnswer(reinterpret_cast<const uint8_t*>(bytes.data())), answer);
  }
}

// Each malformed payload is tried both ways: the decoder returns nothing for it, and the encoder
// throws rather than build it. The path with a NUL is 14 bytes long, but a C function would stop
// after "/a" and see another file.
TEST(InstanceProtocolTest, MalformedPayloadsAreRefused) {
  const struct {
    const char* why;
    std::string payload;
  } cases[] = {
      {"empty", ""},
      {"unknown code", Payload(7, "")},
      {"unknown code with a path", Payload(200, "/a.rtf")},
      {"path with a code that takes none", Payload(InstanceRequest::Restore, "/a.rtf")},
      {"missing path", Payload(InstanceRequest::OpenFile, "")},
      {"relative path", Payload(InstanceRequest::OpenFile, "a.rtf")},
      {"NUL inside the path", Payload(InstanceRequest::PrintFile, std::string("/a\0/etc/passwd", 14))},
      {"too long", Payload(InstanceRequest::OpenFile, "/" + std::string(MaxInstancePathBytes, 'n'))},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeInstanceRequest(c.payload)) << c.why;
  for (const auto& c : cases) {
    // An empty payload has no code byte to hand to the encoder.
    if (c.payload.empty()) continue;
    EXPECT_THROW(EncodeInstanceRequest(uint8_t(c.payload[0]), c.payload.substr(1)), std::invalid_argument) << c.why;
  }
}

TEST(InstanceProtocolTest, FrameLengthsAreBounded) {
  const struct {
    uint32_t length;
    bool accepted;
  } cases[] = {{0, false}, {1, true}, {uint32_t(MaxRequestPayload), true}, {uint32_t(MaxRequestPayload) + 1, false},
               {0xFFFFFFFFu, false}};
  for (const auto& c : cases) {
    // The header is built by hand, lowest byte first, so the decoder is not merely tested against
    // the encoder. 0xFFFFFFFF would be -1 if taken as signed and could slip under an upper limit.
    const uint8_t header[4] = {uint8_t(c.length), uint8_t(c.length >> 8), uint8_t(c.length >> 16), uint8_t(c.length >> 24)};
    EXPECT_EQ(DecodeFrameLength(header).has_value(), c.accepted) << c.length;
  }
}

TEST(InstanceProtocolTest, OnlyExistingRegularFilesMayBeHandedOver) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  std::ofstream(dir / "a.rtf") << "{\\rtf1}";
  std::filesystem::create_symlink(dir / "a.rtf", dir / "link.rtf");
  // A link to a regular file is accepted because the check follows it; a folder is not. A relative
  // path is refused, as the receiving process may have another working directory.
  const struct {
    std::string path;
    bool accepted;
  } cases[] = {{(dir / "a.rtf").string(), true},  {(dir / "link.rtf").string(), true},
               {(dir / "gone.rtf").string(), false}, {dir.string(), false},
               {"a.rtf", false},                   {"", false}};
  // EXPECT lets the loop go on after a failure, so the scratch folder is still removed below.
  for (const auto& c : cases) EXPECT_EQ(IsHandOffPath(c.path), c.accepted) << c.path;
  std::filesystem::remove_all(dir);
}

}  // namespace tessarin
