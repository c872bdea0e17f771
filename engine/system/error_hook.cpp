// Placeholder translation unit until the engine's own sources land.
