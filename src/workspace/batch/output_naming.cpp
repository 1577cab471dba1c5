/*
 * Builds output paths: output_path puts the _改写 suffix, an optional (number) and .txt after the
 * source's stem, in the chosen folder or the source's own, and first_free_numbered_path tries
 * numbers 2 to 999 against the caller's taken test.
 */
#include "workspace/batch/output_naming.h"

#include <string>

namespace workspace::batch {

std::filesystem::path output_path(const std::filesystem::path& source, const std::filesystem::path& output_folder,
                                  int number) {
  // stem drops only the last extension: "a.b.txt" gives "a.b_改写.txt".
  std::filesystem::path name = source.stem();
  name += std::filesystem::path(u8"_改写");
  if (number > 1) {
    // Built piece by piece: GCC 12 at -O3 warns wrongly about "(" + ... + ")".
    std::string numbered(1, '(');
    numbered.append(std::to_string(number));
    numbered.push_back(')');
    name += std::filesystem::path(numbered);
  }
  name += std::filesystem::path(".txt");
  const std::filesystem::path folder = output_folder.empty() ? source.parent_path() : output_folder;
  return folder / name;
}

std::filesystem::path first_free_numbered_path(const std::filesystem::path& source,
                                               const std::filesystem::path& output_folder,
                                               const std::function<bool(const std::filesystem::path&)>& taken) {
  for (int number = 2; number < 1000; ++number) {
    std::filesystem::path candidate = output_path(source, output_folder, number);
    if (!taken(candidate)) return candidate;
  }
  return output_path(source, output_folder);
}

}  // namespace workspace::batch
