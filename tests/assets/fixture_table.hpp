#pragma once
// The fixture web build (tests/assets/fixture), packed by the table generator at build time.

#include "context/asset_table.hpp"

namespace quorvant::context {
extern const AssetTable FIXTURE_ASSET_TABLE;
}
