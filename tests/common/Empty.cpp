// Keeps the fixture libraries non-empty while a layer has no fixtures yet.
