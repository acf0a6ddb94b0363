/*
 * Inserts the process id before a file name's extension: run.log in process 42 becomes run.42.log,
 * same directory.
 */
#include "record_platform.h"

namespace kalvesta::recorder {

std::filesystem::path per_process_name(const std::filesystem::path& name) {
    std::filesystem::path file = name.stem();
    file += ".";
    file += std::to_string(process_id());
    file += name.extension();
    std::filesystem::path renamed = name;
    renamed.replace_filename(file);
    return renamed;
}

} // namespace kalvesta::recorder
