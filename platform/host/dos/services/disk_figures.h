// A host file system's size as DOS function 36h reports a disk: 512-byte
// sectors, the smallest power-of-two cluster (at most 64 KiB) that keeps
// the cluster count within 16 bits, counts capped beyond that.
#pragma once

#include <cstdint>

namespace host::dos {

struct disk_figures {
    uint16_t sectors_per_cluster;
    uint16_t bytes_per_sector;
    uint16_t total_clusters;
    uint16_t free_clusters;
};

disk_figures figures_for(uint64_t total_bytes, uint64_t free_bytes);

// The same as 7303h reports it: the file system's own block as the cluster
// (doubled only where the count would not fit 32 bits), 512-byte sectors
// where the block is a multiple of them.
struct extended_figures {
    uint32_t sectors_per_cluster;
    uint32_t bytes_per_sector;
    uint32_t total_clusters;
    uint32_t free_clusters;
};
extended_figures extended_figures_for(uint64_t block_bytes, uint64_t total_blocks, uint64_t free_blocks);

}  // namespace host::dos
