/*
 * Reads the four bracketed fields out of the GBK manifest, cuts the notes and the version to a
 * display length, and builds the signature line a release adds.
 */
#include "updater/manifest.h"

#include "shell/code_pages.h"
#include "shell/gbk_chars.h"
#include "web/reply_readers.h"

namespace updater {

// Each marker goes through text::gbk so that it compares equal to the GBK bytes of the manifest.
std::string version_marker() { return text::gbk("版本号：【"); }
std::string notes_marker() { return text::gbk("更新内容：【"); }
std::string download_url_marker() { return text::gbk("下载地址：【"); }
std::string signature_marker() { return text::gbk("签名：【"); }
std::string field_end_marker() { return text::gbk("】"); }

UpdateManifest read_manifest(std::string_view manifest_text) {
  const std::string end = field_end_marker();
  UpdateManifest manifest;
  manifest.version = web::text_between(manifest_text, version_marker(), end);
  manifest.notes = web::text_between(manifest_text, notes_marker(), end);
  manifest.download_url = web::text_between(manifest_text, download_url_marker(), end);
  manifest.signature = web::text_between(manifest_text, signature_marker(), end);
  return manifest;
}

std::string notes_to_show(std::string_view notes) {
  return std::string(text::cut_between_chars(notes, kMaxShownNotesBytes));
}

std::string version_to_show(std::string_view version) {
  // Uses the notes' byte limit rather than a limit of its own.
  return std::string(text::cut_between_chars(version, kMaxShownNotesBytes));
}

std::string signature_field(std::string_view signature_base64) {
  // The signature goes in unchanged; read_manifest gives it back up to the first closing marker.
  return signature_marker() + std::string(signature_base64) + field_end_marker();
}

}  // namespace updater
