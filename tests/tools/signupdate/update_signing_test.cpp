/*
 * Signs a payload with a new key and opens it with the check from the shell code, then tests the
 * text form of secret keys. Keys are made afresh in each test, so no key has to be stored beside
 * the tests.
 */
#include "tools/signupdate/update_signing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/shell/update.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(UpdateSigning, ASignedPayloadOpensUnderItsPublicKeyWithTheProgramsOwnCheck) {
    const signing::SecretKey key = signing::newSecretKey();
    const std::string payload = "#!/bin/sh\necho updated\n";
    const std::vector<std::uint8_t> update = signing::signUpdate(bytesOf(payload), key);
    ASSERT_EQ(update.size(), payload.size() + shell::kUpdateSignatureBytes);

    // The public key passes through its hex text here, so writing and parsing that text are tested
    // as well.
    const std::optional<shell::UpdateKey> publicKey = shell::parseUpdateKey(signing::publicKeyHex(key));
    ASSERT_TRUE(publicKey);
    testsupport::TempFolder folder;
    const std::filesystem::path file = folder.write("update", std::string(update.begin(), update.end()));
    const std::filesystem::path out = folder.path() / "payload";
    ASSERT_EQ(shell::verifyUpdate(file.string(), *publicKey, out.string(), 1 << 20), shell::UpdateCheck::Verified);
    // Read in binary so that line ends are compared as they were written.
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), payload);

    // Under another key's public half it does not open.
    const std::optional<shell::UpdateKey> other = shell::parseUpdateKey(signing::publicKeyHex(signing::newSecretKey()));
    // The same signed bytes as before, so the key is the one thing that can cause the refusal.
    const std::filesystem::path again = folder.write("again", std::string(update.begin(), update.end()));
    EXPECT_EQ(shell::verifyUpdate(again.string(), *other, (folder.path() / "other").string(), 1 << 20),
              shell::UpdateCheck::NotSigned);
}

TEST(UpdateSigning, KeyFilesHoldExactly128HexDigits) {
    const signing::SecretKey key = signing::newSecretKey();
    const std::string text = signing::secretKeyText(key);
    // 128 digits and one more character at the end, which parsing must accept.
    EXPECT_EQ(text.size(), 129u);
    EXPECT_EQ(signing::parseSecretKey(text), key);
    EXPECT_EQ(signing::parseSecretKey("  " + text + "\r\n"), key);
    // One digit short; the next line has the right length but ends in a letter that is not hex.
    EXPECT_FALSE(signing::parseSecretKey(text.substr(0, 127)));
    EXPECT_FALSE(signing::parseSecretKey(text.substr(0, 127) + "g"));
    // Has its 128 digits, but white space is accepted around them and not between them.
    EXPECT_FALSE(signing::parseSecretKey(text.substr(0, 64) + " " + text.substr(64, 64)));
    EXPECT_FALSE(signing::parseSecretKey(""));
    EXPECT_NE(signing::newSecretKey(), key);
}

}  // namespace
