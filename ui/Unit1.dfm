object Form1: TForm1
  Left = 502
  Top = 298
  Width = 187
  Height = 177
  AutoSize = True
  BorderIcons = [biSystemMenu, biMinimize, biMaximize]
  BorderStyle = bsSizeable
  Caption = '数据备份'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnClose = FormClose
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object StatusBar1: TStatusBar
    Left = 0
    Top = 131
    Width = 179
    Height = 19
    Align = alBottom
    Panels = <
      item
        Alignment = taCenter
        BiDiMode = bdLeftToRight
        ParentBiDiMode = False
        Width = 30
      end>
    SimplePanel = False
  end
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 177
    Height = 129
    Caption = 'Veldrane-数据备份'
    TabOrder = 1
    object Label1: TLabel
      Left = 24
      Top = 24
      Width = 33
      Height = 13
      AutoSize = False
      Caption = '每天  '
    end
    object Ehour: TEdit
      Left = 56
      Top = 16
      Width = 25
      Height = 21
      MaxLength = 2
      TabOrder = 0
      Text = '12'
      OnKeyPress = EhourKeyPress
    end
    object Label3: TLabel
      Left = 88
      Top = 24
      Width = 12
      Height = 13
      Caption = '时'
    end
    object Emin: TEdit
      Left = 104
      Top = 16
      Width = 25
      Height = 21
      MaxLength = 2
      TabOrder = 3
      Text = '00'
      OnKeyPress = EhourKeyPress
    end
    object Label2: TLabel
      Left = 136
      Top = 24
      Width = 12
      Height = 13
      Caption = '分'
    end
    object Button2: TButton
      Left = 24
      Top = 40
      Width = 121
      Height = 25
      Caption = '启动自动备份'
      TabOrder = 2
      OnClick = Button2Click
    end
    object Button1: TButton
      Left = 24
      Top = 72
      Width = 121
      Height = 25
      Caption = '立即备份'
      TabOrder = 1
      OnClick = Button1Click
    end
    object Button3: TButton
      Left = 24
      Top = 104
      Width = 121
      Height = 25
      Caption = '退出'
      TabOrder = 4
      OnClick = Button3Click
    end
  end
  object Timer2: TTimer
    Enabled = False
    Interval = 60000
    OnTimer = Timer2Timer
    Left = 152
    Top = 8
  end
  object CatchUpTimer: TTimer
    Enabled = False
    Interval = 120000
    OnTimer = CatchUpTimerTimer
    Left = 184
    Top = 8
  end
  object FilesTimer: TTimer
    Interval = 0
    OnTimer = FilesTimerTimer
    Left = 216
    Top = 8
  end
  object PopupMenu1: TPopupMenu
    Left = 152
    Top = 40
    object N1: TMenuItem
      Caption = '显示'
      OnClick = N1Click
    end
    object N3: TMenuItem
      Caption = '关于'
      OnClick = N3Click
    end
    object N2: TMenuItem
      Caption = '退出'
      OnClick = N2Click
    end
  end
end
