"""The local game world: servers that speak the client's protocols on loopback, for tests and demos."""
