// Keeps the logic library non-empty before its first module lands.
