// "selfsens.cfg" and "display.cfg". A program's records stand under [name], those of its further devices
// under [name 1], [name 2] and so on; "/instance n" makes a run use those.
#pragma once

// Lays this run's self-sense records over the package. False after it has aborted the run.
bool load_records();

// Adds or replaces a record. When that fails, the run is aborted and the file is as it was.
void write_record(const char* path, const char* key, const char* value);

void start_next_instance();
