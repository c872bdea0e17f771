// Keeps the writer library non-empty while it has no other sources.
namespace {
[[maybe_unused]] constexpr int kContentWritersPresent = 1;
}
