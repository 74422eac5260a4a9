using System;

// A call the library refused: Status is the library's number (imgseek_status), Reason its
// sentence for it, and for an undecodable image the decoder's own reason after it.
public class ImgseekException : Exception
{
    public int Status { get; private set; }
    public string Reason { get; private set; }

    public ImgseekException(int status, string reason) : base(reason)
    {
        Status = status;
        Reason = reason;
    }

    internal static ImgseekException For(int status, string reason)
    {
        switch (status)
        {
            case 2: return new ImgseekInvalidArgumentException(reason);
            case 3: return new ImgseekSourceUndecodableException(reason);
            case 4: return new ImgseekTemplateUndecodableException(reason);
            case 5: return new ImgseekSourceTooLargeException(reason);
            case 6: return new ImgseekTemplateTooLargeException(reason);
            case 7: return new ImgseekTemplateLargerException(reason);
            case 8: return new ImgseekOutOfMemoryException(reason);
            default: return new ImgseekException(status, reason);
        }
    }
}

// One class per failing status, so that a caller catches the one it can handle.
public class ImgseekInvalidArgumentException : ImgseekException
{ public ImgseekInvalidArgumentException(string reason) : base(2, reason) { } }
public class ImgseekSourceUndecodableException : ImgseekException
{ public ImgseekSourceUndecodableException(string reason) : base(3, reason) { } }
public class ImgseekTemplateUndecodableException : ImgseekException
{ public ImgseekTemplateUndecodableException(string reason) : base(4, reason) { } }
public class ImgseekSourceTooLargeException : ImgseekException
{ public ImgseekSourceTooLargeException(string reason) : base(5, reason) { } }
public class ImgseekTemplateTooLargeException : ImgseekException
{ public ImgseekTemplateTooLargeException(string reason) : base(6, reason) { } }
public class ImgseekTemplateLargerException : ImgseekException
{ public ImgseekTemplateLargerException(string reason) : base(7, reason) { } }
public class ImgseekOutOfMemoryException : ImgseekException
{ public ImgseekOutOfMemoryException(string reason) : base(8, reason) { } }
