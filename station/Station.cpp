// The station's request handling lands here.
