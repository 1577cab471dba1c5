// The update manifest "/gx.txt": a GBK text with bracketed fields such as "版本号：【2.4】".
#pragma once

#include <string>
#include <string_view>

namespace updater {

struct UpdateManifest {
  std::string version;       // dotted numbers, compared part by part with current_version
  std::string notes;         // may run over several lines (CR LF)
  std::string download_url;  // absolute address of the new program file
  std::string signature;     // Base64 Ed25519 signature of version + "\n" + SHA-256 hex of the file
};

// Each value is the text between the first opening marker anywhere in the manifest and the
// first "】" after it; a missing field reads as empty text. Fields may stand in any order.
UpdateManifest read_manifest(std::string_view manifest_text);

// The update window shows at most this much of the notes.
inline constexpr std::size_t kMaxShownNotesBytes = 4096;

// The notes as the window shows them: cut to kMaxShownNotesBytes at a character boundary.
std::string notes_to_show(std::string_view notes);
// The version as the messages name it: cut the same way (a manifest holds up to 64 KiB).
std::string version_to_show(std::string_view version);

// The GBK opening markers of the four fields, and the closing marker.
std::string version_marker();
std::string notes_marker();
std::string download_url_marker();
std::string signature_marker();
std::string field_end_marker();

// "签名：【" + signature + "】" in GBK: the line a release adds to the manifest.
std::string signature_field(std::string_view signature_base64);

}  // namespace updater
