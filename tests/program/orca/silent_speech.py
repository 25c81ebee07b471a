"""A speech server for Orca that takes every utterance and plays none: with
no sound device a real one blocks Orca at its first word. Orca logs each
utterance before it reaches the server, so nothing is lost to the test."""
from orca import speechserver


class SpeechServer(speechserver.SpeechServer):
    _active = None

    @staticmethod
    def getFactoryName():
        return "Silent"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._active is None:
            SpeechServer._active = SpeechServer()
        return SpeechServer._active

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._active = None

    def getInfo(self):
        return ["Silent", "silent"]

    def getVoiceFamilies(self):
        return []

    def sayAll(self, utteranceIterator, progressCallback):
        # Reads to the end at once, as a server that has spoken everything.
        for context, _ in utteranceIterator:
            progressCallback(context, speechserver.SayAllContext.COMPLETED)
