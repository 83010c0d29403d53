// protect, unprotect, decrypt: the stored-text cipher from the command line.
#include <ostream>

#include "base/cipher.h"
#include "base/files.h"
#include "base/install.h"
#include "base/text.h"
#include "cli/commands.h"

namespace tolvan::cli {

namespace {

// The --passphrase option in CP949, else the installation's passphrase. Returns 0, or
// the exit code when the option is missing its value or is not text code page 949 holds.
int TakePassphrase(Context& ctx, std::string& passphrase, const char* usage) {
    std::string given;
    bool ok = true;
    // TakeOption also removes the option and its value from ctx.args, so callers must count or
    // read their own arguments only after this call.
    if (!TakeOption(ctx.args, "passphrase", given, ok)) {
        // The installation's passphrase is used as it stands; only one typed on the command line
        // needs converting.
        passphrase = Install().cipherPassphrase;
        return 0;
    }
    if (!ok) return UsageError(ctx, usage);
    return ArgumentToCp949(ctx, given, passphrase) ? 0 : 1;
}

const char* const kProtectUsage = "protect [--passphrase P] TEXT...";
const char* const kUnprotectUsage = "unprotect [--passphrase P] TEXT...";
const char* const kDecryptUsage = "decrypt [--passphrase P] FILE";

// Works in two passes, converting every argument first and encrypting afterwards. Each text gives
// one output line, in argument order.
int RunProtect(Context& ctx) {
    std::string passphrase;
    // A nonzero result is already the exit code and its message has been written, so it is passed
    // straight on.
    if (int rc = TakePassphrase(ctx, passphrase, kProtectUsage)) return rc;
    if (ctx.args.empty()) return UsageError(ctx, kProtectUsage);
    // Every text is checked before any output, so a bad one leaves no partial result.
    std::vector<std::string> texts;
    for (const auto& text : ctx.args) {
        // emplace_back returns a reference to the new empty string, which the conversion fills in
        // place.
        if (!ArgumentToCp949(ctx, text, texts.emplace_back())) return 1;
    }
    for (const auto& text : texts) ctx.out << Protect(text, passphrase) << "\n";
    return 0;
}

// Prints each text as soon as it is decoded, unlike RunProtect. When the third of five texts
// fails, the first two lines are already out, the rest are not tried and the exit code is 1. The
// arguments go to Unprotect as typed, without a conversion to code page 949.
int RunUnprotect(Context& ctx) {
    std::string passphrase;
    if (int rc = TakePassphrase(ctx, passphrase, kUnprotectUsage)) return rc;
    if (ctx.args.empty()) return UsageError(ctx, kUnprotectUsage);
    try {
        for (const auto& text : ctx.args) ctx.out << OutField(Unprotect(text, passphrase)) << "\n";
    } catch (const CipherError& e) {
        // Flushed first so that the lines already decoded appear ahead of the error when both
        // streams go to one terminal.
        ctx.out.flush();
        ctx.err << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Reads the whole file before decoding, then stops at the first line that fails. Lines before it
// stay printed, and an empty file prints nothing and exits with 0.
int RunDecrypt(Context& ctx) {
    std::string passphrase;
    if (int rc = TakePassphrase(ctx, passphrase, kDecryptUsage)) return rc;
    if (ctx.args.size() != 1) return UsageError(ctx, kDecryptUsage);
    std::vector<std::string> lines;
    if (!ReadLines(ctx.args[0], lines)) {
        ctx.err << "cannot read " << ctx.args[0] << "\n";
        return 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            ctx.out << OutField(Unprotect(lines[i], passphrase)) << "\n";
        } catch (const CipherError& e) {
            ctx.out.flush();
            ctx.err << e.what() << " (line " << i + 1 << ")\n";
            return 1;
        }
    }
    return 0;
}

const Registrar protectCommand{{"protect", kProtectUsage,
                                "protect each TEXT with the stored-text cipher, one line each",
                                RunProtect, FolderSetup::ReadOnly}};
const Registrar unprotectCommand{{"unprotect", kUnprotectUsage,
                                  "unprotect each protected TEXT, one line each", RunUnprotect,
                                  FolderSetup::ReadOnly}};
const Registrar decryptCommand{{"decrypt", kDecryptUsage,
                                "print every line of a protected file, unprotected", RunDecrypt,
                                FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
